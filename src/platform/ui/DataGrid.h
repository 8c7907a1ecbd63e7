#pragma once
// A grid over a dataset (the original's data grids). The model reads every cell
// straight from the dataset (Field::displayTextAt and friends): no row is
// copied, so a grid over 100,000 rows costs the dataset plus a few bytes.
//
// Columns: field, title, width, alignment, read-only, visible, footer (count or
// sum). Without columns added by code the grid shows every visible field. A
// check column (GridColumn::checkBox) writes its value and posts the row at
// once when clicked. Bands put captions over column groups; the first columns
// can be frozen (they stay when the grid scrolls sideways). Row and cell
// colours come from callbacks that read the row
// through the fields' *At(row) getters. A title click calls onTitleClick; the
// screen sorts and sets the sort marker. Enter moves to the next column and
// wraps to the first (enterMovesColumn; off for grids whose Enter leaves the
// grid). onValidate refuses a typed cell value with a message (a banded view's
// per-column validation). The colours are those of the style sheet "Default" or "Default2".
//
// The grid's current row follows the dataset's cursor and the other way round.
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTableView>
#include <QWidget>

class QPushButton;
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/GridStyle.h"

namespace varno::ui {

// Every member has a default ({} for texts): a column names only what differs from it.
struct GridColumn {
  enum class Footer { None, Count, Sum };

  QString fieldName{};
  QString title{};               // empty: the field's display label
  int width = 0;                 // pixels; 0: from the field's display width
  int minWidth = 0;              // pixels a band's width may not squeeze it below
  Qt::Alignment alignment = {};  // empty: the field's alignment
  bool readOnly = false;
  bool visible = true;
  bool checkBox = false;  // a check column, posting at once
  QString checkedValue = QStringLiteral("1");
  QString uncheckedValue = QStringLiteral("0");
  Footer footer = Footer::None;
  QString footerFormat{};  // number pattern of a sum or count ("Total:,0"); empty: the field's display format, a plain count
};

// A read-only column of a field: the usual run-time column of a list.
inline GridColumn readOnlyColumn(const char* field, const QString& title, int width = 0, bool visible = true) {
  GridColumn c;
  c.fieldName = QString::fromLatin1(field);
  c.title = title;
  c.width = width;
  c.visible = visible;
  c.readOnly = true;
  return c;
}

// A caption over a group of adjacent columns (banded views).
struct GridBand {
  QString caption;
  int firstColumn = 0;
  int columnCount = 1;
  // Pixels; 0: the band is as wide as its columns. A width shares itself out over the band's
  // visible columns in the ratio of their own widths, none below its minimum width.
  int width = 0;
};

// Colours of one cell; the callbacks change what they need.
struct CellStyle {
  QColor background;
  QColor text;
  bool bold = false;
};

class DataGridModel;
class DataGridView;
class DataGridFooter;
class DataGridBands;

class DataGrid : public QWidget, public EnterColumnStepper {
  Q_OBJECT
 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  void setDataSource(DataSource* source);
  DataSource* dataSource() const { return source_; }
  db::Dataset* dataset() const { return source_ ? source_->dataset() : nullptr; }

  // ---- columns ----
  int addColumn(const GridColumn& column);
  void clearColumns();  // back to one column per visible field
  int columnCount() const { return static_cast<int>(columns_.size()); }
  const GridColumn& column(int i) const { return columns_.at(static_cast<size_t>(i)); }
  // Changes a column (title, width, visibility...).
  void setColumn(int i, const GridColumn& column);
  int columnOf(const QString& fieldName) const;  // -1 when none
  db::Field* columnField(int i) const;

  // ---- behaviour ----
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool on);
  bool enterMovesColumn() const { return enterMovesColumn_; }
  void setEnterMovesColumn(bool on) { enterMovesColumn_ = on; }
  void setRowSelect(bool on);
  int currentColumn() const;
  void setCurrentColumn(int column);
  void moveToNextColumn();
  bool enterPressed(QWidget* target) override;

  // ---- the new-item row ----
  // A row over the lines that reads text (the original's "Clique aqui para incluir um novo
  // registro"); clicking it runs onNewItemRow, or, without one, appends a line and goes to its
  // first column. An empty text takes the row away (the default).
  void setNewItemRowText(const QString& text);
  QString newItemRowText() const;
  std::function<void()> onNewItemRow;
  // Appends a line to the dataset and puts the cursor in its first visible column.
  void appendNewItem();

  // ---- per-cell validation ----
  // Called with the text a user commits in an editable cell, before the field is written;
  // an error text refuses the value (shown in an error box, the field keeps its value).
  std::function<std::optional<QString>(int column, const QString& text)> onValidate;

  // ---- cell texts ----
  // A text shown instead of the field's display text (a value the screen computes and the
  // dataset does not hold); nullopt keeps the field's text.
  std::function<std::optional<QString>(int row, int column)> onDisplayText;
  // The text a cell shows (onDisplayText, else the field's display text).
  QString displayText(int row, int column) const;

  // ---- colours ----
  // row: position among the dataset's visible rows (Field::valueAt(row) reads it).
  std::function<void(int row, CellStyle& style)> onRowStyle;
  std::function<void(int row, int column, CellStyle& style)> onCellStyle;
  void setStyleSheetName(const QString& name);  // "Default" (initial) or "Default2"
  const GridStyleSheet& gridStyle() const { return *style_; }
  // The colours a cell is drawn with (style sheet, then the callbacks).
  CellStyle cellStyle(int row, int column) const;

  // ---- titles and sort marker ----
  // The title row's height in pixels (0: from its font). A carriage return in a title starts a
  // second line.
  void setHeaderHeight(int pixels);
  int headerHeight() const;
  std::function<void(int column)> onTitleClick;
  void setSortMarker(int column, Qt::SortOrder order);
  void clearSortMarker();
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

  // ---- bands and the frozen left band ----
  // Captions over column groups, drawn in the style sheet's BandHeader colours
  // (the header colours under "Default"). An empty list hides the band row.
  void setBands(const std::vector<GridBand>& bands);
  const std::vector<GridBand>& bands() const { return bands_; }
  // Where a band's caption is drawn, in the grid's coordinates (empty when none of
  // its columns is visible).
  QRect bandRect(int band) const;
  // The first n columns stay in place when the grid scrolls sideways.
  void setFrozenColumns(int n);
  int frozenColumns() const { return frozenCount_; }
  QTableView* frozenView() const;  // the view that draws them; nullptr when none
  // Where a column is drawn, in the grid's coordinates (left and width).
  QRect columnSpan(int column) const;

  // ---- footer ----
  bool footerVisible() const;
  void setFooterVisible(bool on);
  // The footer text of a column ("" when it has none): a count or a formatted sum.
  QString footerText(int column) const;
  double footerValue(int column) const;

  // The table view (for selection details and painting).
  QTableView* view() const;
  DataGridModel* gridModel() const { return model_; }
  // Repaints after a change the callbacks depend on.
  void invalidate();

 signals:
  void cellDoubleClicked(int row, int column);

 private:
  friend class DataGridModel;
  friend class DataGridFooter;
  friend class DataGridBands;
  void rebuildColumns();
  void applyColumns();
  void applyStyle();
  void updateFrozenGeometry();
  int frozenWidth() const;
  void syncFromDataset();
  void rowChangedByUser(int row);
  void titleClicked(int column);
  void footerDirty();
  void computeFooter() const;

  QPointer<DataSource> source_;
  std::vector<GridColumn> columns_;
  bool autoColumns_ = true;
  bool readOnly_ = false;
  bool enterMovesColumn_ = true;
  const GridStyleSheet* style_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool syncing_ = false;
  DataGridModel* model_;
  DataGridView* view_;
  DataGridFooter* footer_;
  DataGridBands* bandRow_;
  QPushButton* newItemRow_;
  DataGridView* frozen_ = nullptr;
  int frozenCount_ = 0;
  int headerHeight_ = 0;
  std::vector<GridBand> bands_;
  mutable bool footerValid_ = false;
  mutable std::vector<double> footerValues_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace varno::ui
