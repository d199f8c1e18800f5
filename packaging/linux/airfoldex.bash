# bash completion for airfoldex, the window: its options, the scripts of unattended runs and the
# folder it opens as its source. Installed in /usr/share/bash-completion/completions.

_airfoldex() {
  local cur prev words cword
  _init_completion || return
  case $prev in
    --script | /script)
      local data=${AIRFOLDEX_DATA:-${XDG_CONFIG_HOME:-$HOME/.config}/airfoldex} file
      local -a names=()
      for file in "$data"/*.txt; do
        [[ -f $file ]] && file=${file##*/} && names+=("${file%.txt}")
      done
      COMPREPLY=($(compgen -W "${names[*]}" -- "$cur"))
      return
      ;;
  esac
  ((cword > 1)) && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--script --manual --help --version" -- "$cur"))
  else
    _filedir -d
  fi
} &&
  complete -F _airfoldex airfoldex
