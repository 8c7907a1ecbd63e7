/*
 * Builds two fixed sets of grid colours and fonts and hands them out by name. A local builder
 * fills the elements from one shared font and literal colours. The lookup compares the name
 * exactly, case included, with both sheets. They are static locals, built on the first call, so a
 * returned reference stays valid until program exit.
 */
#include "platform/ui/GridStyle.h"

#include <stdexcept>

namespace varno::ui {

namespace {
GridStyleSheet make(const QString& name, bool banded) {
  const QFont verdana(QStringLiteral("Verdana"), 8);
  auto el = [&](QColor bg, QColor fg) { return GridStyleElement{bg, fg, verdana}; };
  GridStyleSheet s;
  s.name = name;
  s.caption = QStringLiteral("Windows Standard");
  s.banded = banded;
  s.content = el(Qt::white, Qt::black);
  s.contentEven = el(QColor(0xF1, 0xF0, 0xED), Qt::black);
  s.footer = el(QColor(0xD4, 0xD0, 0xC8), Qt::black);
  s.indicator = el(QColor(0xD4, 0xD0, 0xC8), Qt::black);
  s.group = el(Qt::gray, QColor(0xD4, 0xD0, 0xC8));
  s.groupByBox = el(QColor(0x3A, 0x6E, 0xA5), Qt::white);
  // The default QColor() is invalid, which counts as "not set": the header has a background but no
  // text colour.
  s.header = el(QColor(0xDE, 0xDE, 0xBC), QColor());
  s.inactive = el(QColor(0x0A, 0x24, 0x6A), Qt::white);
  s.selection = el(QColor(0x0A, 0x24, 0x6A), Qt::white);
  s.preview = el(Qt::white, QColor(0x0A, 0x24, 0x6A));
  if (banded) s.bandHeader = GridStyleElement{QColor(0xD4, 0xD0, 0xC8), Qt::black, QFont(QStringLiteral("Tahoma"), 10)};
  return s;
}
}  // namespace

const GridStyleSheet& gridStyleSheet(const QString& name) {
  static const GridStyleSheet def = make(QStringLiteral("Default"), false);
  static const GridStyleSheet def2 = make(QStringLiteral("Default2"), true);
  if (name == def.name) return def;
  if (name == def2.name) return def2;
  throw std::invalid_argument("unknown grid style sheet: " + name.toStdString());
}

}  // namespace varno::ui
