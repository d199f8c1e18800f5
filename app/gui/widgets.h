#pragma once

// Small habits of the window's controls, shared by the main window and its dialogs.

#include <QtGui/QFontMetrics>
#include <QtWidgets/QPushButton>

namespace airfoldex::gui {

// A "..." button as wide as its caption needs (with the style's margins), not as wide as a push
// button likes to be; it follows the font, so it stays right at any scale.
inline void NarrowBrowseButton(QPushButton* button) {
  button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 3);
}

}  // namespace airfoldex::gui
