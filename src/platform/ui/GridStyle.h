#pragma once
// The two grid style sheets of the shared data module: "Default" for table
// views and "Default2" for banded views (the same colours, plus the band
// header). Font Verdana 8 unless an element says otherwise.
#include <QColor>
#include <QFont>
#include <QString>

namespace varno::ui {

struct GridStyleElement {
  QColor background;  // invalid: not set
  QColor text;        // invalid: not set
  QFont font;
};

struct GridStyleSheet {
  QString name;
  QString caption;
  GridStyleElement content;  // Content and ContentOdd (rows 1, 3, 5...)
  GridStyleElement contentEven;
  GridStyleElement footer;
  GridStyleElement indicator;
  GridStyleElement group;
  GridStyleElement groupByBox;
  GridStyleElement header;
  GridStyleElement inactive;   // selection while the grid has no focus
  GridStyleElement selection;
  GridStyleElement preview;
  GridStyleElement bandHeader;  // Default2 only (invalid colours in Default)
  bool banded = false;
};

// "Default" or "Default2"; throws std::invalid_argument for any other name.
const GridStyleSheet& gridStyleSheet(const QString& name);

}  // namespace varno::ui
