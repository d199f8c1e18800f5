// Prints the cart chunk (and the bext chunk, where there is one) of a WAV file as libsndfile reads it, one
// "field=value" line per field (texts up to their first NUL, the timers as "timer<n>=<id>:<value>"). An
// independent reader for the tests: it shares no code with the program. Exit 1 when the file has no cart
// chunk.
#include <sndfile.h>

#include <cstdio>
#include <cstring>

namespace {

void text(const char* name, const char* field, std::size_t width) {
  std::size_t n = strnlen(field, width);
  std::printf("%s=%.*s\n", name, static_cast<int>(n), field);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sndfile_cart FILE.wav\n");
    return 2;
  }
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
  if (!f) {
    std::fprintf(stderr, "%s\n", sf_strerror(NULL));
    return 2;
  }
  // The bext chunk first, where the file has one ("bext_" lines).
  SF_BROADCAST_INFO bext;
  std::memset(&bext, 0, sizeof bext);
  if (sf_command(f, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE) {
    text("bext_description", bext.description, sizeof bext.description);
    text("bext_originator", bext.originator, sizeof bext.originator);
    text("bext_coding_history", bext.coding_history,
         bext.coding_history_size < sizeof bext.coding_history ? bext.coding_history_size
                                                               : sizeof bext.coding_history);
  }
  SF_CART_INFO cart;
  std::memset(&cart, 0, sizeof cart);
  if (sf_command(f, SFC_GET_CART_INFO, &cart, sizeof cart) != SF_TRUE) {
    sf_close(f);
    return 1;
  }
  text("version", cart.version, sizeof cart.version);
  text("title", cart.title, sizeof cart.title);
  text("artist", cart.artist, sizeof cart.artist);
  text("cut_id", cart.cut_id, sizeof cart.cut_id);
  text("client_id", cart.client_id, sizeof cart.client_id);
  text("category", cart.category, sizeof cart.category);
  text("out_cue", cart.out_cue, sizeof cart.out_cue);
  text("start_date", cart.start_date, sizeof cart.start_date);
  text("end_date", cart.end_date, sizeof cart.end_date);
  text("producer_app_id", cart.producer_app_id, sizeof cart.producer_app_id);
  text("user_def", cart.user_def, sizeof cart.user_def);
  for (int i = 0; i < 8; ++i) {
    if (cart.post_timers[i].usage[0] == 0) continue;
    std::printf("timer%d=%.4s:%d\n", i, cart.post_timers[i].usage,
                static_cast<int>(cart.post_timers[i].value));
  }
  std::printf("frames=%lld\n", static_cast<long long>(info.frames));
  sf_close(f);
  return 0;
}
