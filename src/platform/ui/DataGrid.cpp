/*
 * Shows a dataset as an editable table with optional frozen columns, a band row above and a footer
 * below. DataGridModel reads cells from the dataset on demand, and the frozen columns are a second
 * view laid over the first that shares its model and selection. The current record is kept in step
 * both ways: DataSource signals lead to syncFromDataset(), the user's moves to rowChangedByUser(),
 * and syncing_ keeps the first from setting off the second. A change in the set of columns must
 * reset the model before applyColumns() sets widths, and a sync then restores the current cell
 * that the reset cleared. Bands and footer are painted at positions taken from columnSpan(), so
 * they are repainted on scrolling and resizing.
 */
#include "platform/ui/DataGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/db/Field.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::ui {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---------------------------------------------------------------------------
// The model: every call reads the dataset; nothing is cached per row.

class DataGridModel : public QAbstractTableModel {
 public:
  explicit DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), g_(grid) {}

  // Null also for a closed dataset, so callers need a single test.
  db::Dataset* ds() const {
    db::Dataset* d = g_->dataset();
    return d && d->active() ? d : nullptr;
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid()) return 0;
    db::Dataset* d = ds();
    return d ? d->recordCount() : 0;
  }

  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : g_->columnCount();
  }

  // One read-only switch is enough to block editing: the grid's, the column's, the field's or the
  // dataset's. Both flags() and setData() ask here, so a write that did not go through the view's
  // editors is held to the same rule.
  bool editable(const GridColumn& c, const db::Field& f) const {
    return !g_->readOnly_ && !c.readOnly && !f.readOnly() && !f.dataset().readOnly();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    db::Field* f = g_->columnField(index.column());
    // No field means a closed dataset or a column whose name matches no field; the cell is then
    // blank.
    if (!f) return {};
    const GridColumn& c = g_->column(index.column());
    const int row = index.row();
    switch (role) {
      case Qt::DisplayRole:
        // The mark alone stands for the value, with no text beside it.
        if (c.checkBox) return {};
        return g_->displayText(row, index.column());
      case Qt::EditRole:
        // editText() takes no row and speaks for the current record, so other rows are read with
        // asStringAt().
        if (row == f->dataset().currentRow()) return qs(f->editText());
        return qs(f->asStringAt(row));
      case Qt::CheckStateRole:
        if (!c.checkBox) return {};
        // Whatever does not match checkedValue shows as unchecked, not just uncheckedValue.
        return valueMatches(f->valueAt(row), f->dataType(), c.checkedValue) ? Qt::Checked : Qt::Unchecked;
      case Qt::TextAlignmentRole: {
        Qt::Alignment a = c.alignment;
        // An alignment of zero in the column means that the field decides.
        if (!a) {
          a = f->alignment() == db::Alignment::Right    ? Qt::AlignRight
              : f->alignment() == db::Alignment::Center ? Qt::AlignHCenter
                                                        : Qt::AlignLeft;
        }
        return QVariant::fromValue(a | Qt::AlignVCenter);
      }
      case Qt::BackgroundRole: {
        // Background, text colour and font are asked for separately, so the style callbacks can
        // run several times for one painted cell and should be quick.
        CellStyle s = g_->cellStyle(row, index.column());
        return s.background.isValid() ? QVariant(s.background) : QVariant();
      }
      case Qt::ForegroundRole: {
        CellStyle s = g_->cellStyle(row, index.column());
        return s.text.isValid() ? QVariant(s.text) : QVariant();
      }
      case Qt::FontRole: {
        // The base style is never bold, so without callbacks the style need not be worked out.
        if (!g_->onRowStyle && !g_->onCellStyle) return {};
        if (!g_->cellStyle(row, index.column()).bold) return {};
        QFont font = g_->style_->content.font;
        font.setBold(true);
        return font;
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= g_->columnCount()) return {};
    const GridColumn& c = g_->column(section);
    if (role == Qt::DisplayRole) {
      // A carriage return (the original's line break in a caption) starts a second line.
      if (!c.title.isEmpty()) return QString(c.title).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QChar('\r'), QChar('\n'));
      // Without a title the header shows the field's label, or the bare field name when the field
      // cannot be found.
      db::Field* f = g_->columnField(section);
      return f ? qs(f->displayLabel()) : c.fieldName;
    }
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    db::Field* f = g_->columnField(index.column());
    if (!f) return fl;
    const GridColumn& c = g_->column(index.column());
    if (!editable(c, *f)) return fl;
    // A check box cell is not marked editable, so no text editor opens on it; a click arrives in
    // setData() with CheckStateRole.
    return fl | (c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
  }

  // Takes a finished edit from the view. The dataset calls run inside guard(), so false can also
  // mean that one threw; the error has then been dealt with and must not be shown again.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid()) return false;
    db::Field* f = g_->columnField(index.column());
    if (!f) return false;
    // A copy stays valid even if a dataset signal raised by the steps below rebuilds columns_.
    const GridColumn c = g_->column(index.column());
    if (!editable(c, *f)) return false;
    const int row = index.row();
    db::Dataset& d = f->dataset();
    if (role == Qt::CheckStateRole && c.checkBox) {
      return guard([&] {
        // setRecNo() counts from 1 and model rows from 0: row 4 is record 5.
        if (d.currentRow() != row) d.setRecNo(row + 1);
        if (!d.isEditing()) d.edit();
        const bool on = value.toInt() == Qt::Checked;
        setFieldText(*f, on ? c.checkedValue : c.uncheckedValue);
        // A tick is posted at once, whereas the text branch below leaves the record in edit state.
        d.post();
      });
    }
    if (role == Qt::EditRole && !c.checkBox) {
      return guard([&] {
        if (d.currentRow() != row) d.setRecNo(row + 1);
        // A refused value never reaches the field: the cell keeps what it had.
        if (g_->onValidate) {
          // Runs before edit(), so a refused value does not put the dataset into edit state. The
          // move to the row has already taken place by then.
          if (const auto erro = g_->onValidate(index.column(), value.toString())) {
            prompts().error(*erro);
            // The message has been shown; Abort makes guard() return false without a second one.
            throw Abort();
          }
        }
        if (!d.isEditing()) d.edit();
        setFieldText(*f, value.toString());
      });
    }
    return false;
  }

  void reset() {
    beginResetModel();
    endResetModel();
  }
  // The QAbstractItemModel calls are protected; this pair lets DataGrid change columns_ between
  // them, so the view never works with an outdated column count.
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  void rowChanged(int row) {
    // The range test drops a current row of -1 and rows the model does not have.
    if (row >= 0 && row < rowCount() && columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }
  void headersChanged() {
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  }

 private:
  DataGrid* g_;
};

// ---------------------------------------------------------------------------

class DataGridView : public QTableView {
 public:
  using QTableView::QTableView;
  // Commits before closing, because the text is read from the editor that closing gives up.
  void finishEditing(QWidget* editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  std::function<void()> geometryChanged;
  std::function<int()> coveredLeft;  // width covered by the frozen columns

  // Qt treats the whole viewport as visible, but its left part lies under the frozen columns, so
  // this shifts the view further when needed. With 120 pixels covered and a cell starting at 80,
  // the scroll bar goes back by 40 and the cell starts at 120. The subtraction needs pixel
  // scrolling, which setFrozenColumns() turns on.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    QTableView::scrollTo(index, hint);
    const int covered = coveredLeft ? coveredLeft() : 0;
    if (covered <= 0 || !index.isValid() || isColumnHidden(index.column())) return;
    const QRect r = visualRect(index);
    // The second test leaves out the frozen columns themselves: their unscrolled position lies
    // inside the covered width, and scrolling would not uncover anything.
    if (r.left() < covered && horizontalHeader()->sectionPosition(index.column()) >= covered)
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (covered - r.left()));
  }

 protected:
  // The frozen view is of this class too but is given neither callback, hence the tests for an
  // empty function.
  void resizeEvent(QResizeEvent* e) override {
    QTableView::resizeEvent(e);
    if (geometryChanged) geometryChanged();
  }
  void updateGeometries() override {
    QTableView::updateGeometries();
    if (geometryChanged) geometryChanged();
  }
};

// Paints the band captions over their groups of columns. Positions come from DataGrid::bandRect(),
// so this widget keeps no layout of its own.
class DataGridBands : public QWidget {
 public:
  explicit DataGridBands(DataGrid* grid) : QWidget(grid), g_(grid) {}
  QSize sizeHint() const override { return {100, QFontMetrics(font()).height() + 6}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const GridStyleSheet& s = g_->gridStyle();
    // A style without a band background lends the bands the look of the ordinary header.
    const GridStyleElement& el = s.bandHeader.background.isValid() ? s.bandHeader : s.header;
    p.fillRect(rect(), el.background);
    p.setFont(s.bandHeader.background.isValid() ? s.bandHeader.font : s.header.font);
    const QColor line = s.footer.background.darker(130);
    // the frozen bands last, over whatever scrolled under them
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 0; i < static_cast<int>(g_->bands_.size()); ++i) {
        // The first column decides for the whole band: with 2 frozen columns, a band starting at
        // column 0 is painted in the second pass and one starting at column 2 in the first.
        const bool frozen = g_->bands_[static_cast<size_t>(i)].firstColumn < g_->frozenCount_;
        if (frozen != (pass == 1)) continue;
        QRect r = g_->bandRect(i);
        if (r.isEmpty()) continue;
        r.moveTop(0);
        r.setHeight(height());
        // bandRect() answers in the grid's coordinates; this brings it into the widget's own.
        r.translate(-mapTo(g_, QPoint(0, 0)).x(), 0);
        p.fillRect(r, el.background);
        p.setPen(line);
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setPen(el.text.isValid() ? el.text : QColor(Qt::black));
        p.drawText(r, Qt::AlignCenter, g_->bands_[static_cast<size_t>(i)].caption);
      }
  }

 private:
  DataGrid* g_;
};

// Paints each column's footer text under the column, within the part of it that is in sight.
class DataGridFooter : public QWidget {
 public:
  explicit DataGridFooter(DataGrid* grid) : QWidget(grid), g_(grid) {}
  QSize sizeHint() const override { return {100, fontMetrics().height() + 6}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const GridStyleSheet& s = g_->gridStyle();
    p.fillRect(rect(), s.footer.background);
    p.setPen(s.footer.text);
    p.setFont(s.footer.font);
    const int x0 = mapTo(g_, QPoint(0, 0)).x();
    for (int i = 0; i < g_->columnCount(); ++i) {
      const QString t = g_->footerText(i);
      if (t.isEmpty()) continue;
      QRect r = g_->columnSpan(i);
      // Empty for a column that is hidden, scrolled out of view or wholly under the frozen ones.
      if (r.isEmpty()) continue;
      r = QRect(r.left() - x0, 0, r.width(), height());
      r.adjust(3, 0, -3, 0);
      const Qt::Alignment a =
          g_->column(i).footer == GridColumn::Footer::Sum ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(r, int(a | Qt::AlignVCenter), t);
    }
  }

 private:
  DataGrid* g_;
};

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), style_(&gridStyleSheet(QStringLiteral("Default"))) {
  model_ = new DataGridModel(this);
  view_ = new DataGridView(this);
  view_->setObjectName(QStringLiteral("view"));
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->verticalHeader()->setVisible(false);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setSectionsClickable(true);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->setWordWrap(false);
  footer_ = new DataGridFooter(this);
  footer_->setVisible(false);
  bandRow_ = new DataGridBands(this);
  bandRow_->setVisible(false);
  view_->coveredLeft = [this] { return frozenWidth(); };
  // Set after footer_ and bandRow_ exist, because the callback uses them without a test.
  view_->geometryChanged = [this] {
    updateFrozenGeometry();
    bandRow_->update();
    footer_->update();
  };
  newItemRow_ = new QPushButton(this);
  newItemRow_->setObjectName(QStringLiteral("newItemRow"));
  newItemRow_->setFlat(true);
  newItemRow_->setFocusPolicy(Qt::NoFocus);
  newItemRow_->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px; color: gray;"));
  newItemRow_->setVisible(false);
  connect(newItemRow_, &QPushButton::clicked, this, [this] {
    guard([this] {
      // The screen's callback replaces the default append; it does not add to it.
      if (onNewItemRow) onNewItemRow();
      else appendNewItem();
    });
  });
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(bandRow_);
  lay->addWidget(newItemRow_);
  lay->addWidget(view_);
  lay->addWidget(footer_);
  setFocusProxy(view_);

  // setModel() creates the selection model, so this connection has to come after it. The frozen
  // view shares that model, so clicks there arrive here as well. Moves within one row are ignored,
  // as they do not concern the dataset.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex& prev) {
            if (!syncing_ && cur.isValid() && cur.row() != prev.row()) rowChangedByUser(cur.row());
          });
  connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int i) { titleClicked(i); });
  connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
    if (frozen_ && i < frozenCount_) frozen_->setColumnWidth(i, w);
    updateFrozenGeometry();
    footer_->update();
    bandRow_->update();
  });
  // Both rows paint at scrolled positions and have no scroll bar of their own, so they must be
  // repainted here.
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    footer_->update();
    bandRow_->update();
  });
  connect(view_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
  // Comes last because it touches the view, the band row and the footer.
  applyStyle();
}

DataGrid::~DataGrid() {
  // Cut first, so that no DataSource signal runs a slot while the widgets are being deleted.
  for (auto& c : connections_) disconnect(c);
  // The child views ask the model for titles and cells while they close: they go while
  // the columns they read still exist.
  const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
}

QTableView* DataGrid::view() const { return view_; }

// Replaces the source and drops the connections to the earlier one. A null source connects
// nothing. The steps at the end repeat what datasetChanged does, so the grid shows the source's
// present state without waiting for a signal.
void DataGrid::setDataSource(DataSource* source) {
  for (auto& c : connections_) disconnect(c);
  connections_.clear();
  source_ = source;
  if (source) {
    // The order matters: columns first, since the reset makes the view ask for their number; then
    // widths, which need the new sections; last the current cell, which the reset has cleared.
    connections_.push_back(connect(source, &DataSource::datasetChanged, this, [this] {
      if (autoColumns_) rebuildColumns();
      model_->reset();
      applyColumns();
      footerDirty();
      syncFromDataset();
    }));
    connections_.push_back(connect(source, &DataSource::rowScrolled, this, [this] { syncFromDataset(); }));
    // The signal's field is not used: the whole current row is reread, and the footer too, since a
    // sum may have changed.
    connections_.push_back(connect(source, &DataSource::recordValuesChanged, this, [this](const db::Field*) {
      if (db::Dataset* d = dataset()) model_->rowChanged(d->currentRow());
      footerDirty();
    }));
    connections_.push_back(connect(source, &DataSource::datasetStateChanged, this, [this] {
      if (db::Dataset* d = dataset()) model_->rowChanged(d->currentRow());
    }));
    // Columns set by the screen stay, so no reset is needed. Widths and titles are still reread,
    // because both can fall back to the field's own.
    connections_.push_back(connect(source, &DataSource::fieldLayoutChanged, this, [this] {
      if (autoColumns_) {
        rebuildColumns();
        model_->reset();
        syncFromDataset();
      }
      applyColumns();
      model_->headersChanged();
    }));
  }
  if (autoColumns_) rebuildColumns();
  model_->reset();
  applyColumns();
  footerDirty();
  syncFromDataset();
}

// Makes one column per visible field in the dataset's order, with the field name alone set, so
// title, width and alignment come from the field. A closed dataset leaves no columns. The caller
// has to reset the model around or after it.
void DataGrid::rebuildColumns() {
  columns_.clear();
  db::Dataset* d = dataset();
  if (!d || !d->active()) return;
  for (db::Field* f : d->fields()) {
    if (!f->visible()) continue;
    GridColumn c;
    c.fieldName = qs(f->fieldName());
    columns_.push_back(c);
  }
}

// The first column added by hand discards the automatic ones, and later dataset changes no longer
// rebuild the list until clearColumns(). Returns the new column's index.
int DataGrid::addColumn(const GridColumn& column) {
  if (autoColumns_) {
    autoColumns_ = false;
    columns_.clear();
  }
  model_->beginReset();
  columns_.push_back(column);
  model_->endReset();
  applyColumns();
  footerDirty();
  syncFromDataset();
  return columnCount() - 1;
}

void DataGrid::clearColumns() {
  autoColumns_ = true;
  model_->beginReset();
  rebuildColumns();
  model_->endReset();
  applyColumns();
  footerDirty();
  syncFromDataset();
}

// The number of columns stays the same, so no model reset is needed and the current cell is kept.
// An index out of range throws from at().
void DataGrid::setColumn(int i, const GridColumn& column) {
  columns_.at(static_cast<size_t>(i)) = column;
  applyColumns();
  model_->headersChanged();
  footerDirty();
  view_->viewport()->update();
}

// Ignores case and gives the first match, or -1.
int DataGrid::columnOf(const QString& fieldName) const {
  for (int i = 0; i < columnCount(); ++i)
    if (columns_[static_cast<size_t>(i)].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Looked up by name at each call, so no Field pointer is kept beyond the life of the dataset's
// fields. Callers must expect null.
db::Field* DataGrid::columnField(int i) const {
  db::Dataset* d = dataset();
  if (!d || !d->active() || i < 0 || i >= columnCount()) return nullptr;
  return d->findField(columns_[static_cast<size_t>(i)].fieldName.toStdString());
}

// Works out visibility and widths from columns_, then fits the bands, then copies the result to
// the frozen view, which therefore has to come last. Every call starts again from the configured
// widths, so those dragged by the user are replaced.
void DataGrid::applyColumns() {
  const int charWidth = view_->fontMetrics().averageCharWidth();
  // The narrowest a column may get: its minimum width and, so no title is clipped, its caption
  // at the header's font (its widest line, or its widest word when the header wraps).
  std::vector<int> minimo(static_cast<size_t>(columnCount()), 0);
  const bool quebra = headerHeight_ > 0;
  for (int i = 0; i < columnCount(); ++i) {
    const GridColumn& c = columns_[static_cast<size_t>(i)];
    db::Field* f = columnField(i);
    // Automatic columns also follow the field's visible flag; columns set by the screen obey their
    // own alone.
    view_->setColumnHidden(i, !c.visible || (f && !f->visible() && autoColumns_));
    int larguraTitulo = 0;
    if (!c.title.isEmpty()) {
      const QString t = QString(c.title).replace(QChar('\r'), QChar('\n'));
      // A title "Data de\rEmissão" is measured as the lines "Data de" and "Emissão", or as three
      // single words when the header may wrap at spaces.
      const QStringList partes =
          quebra ? t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts) : t.split(QChar('\n'));
      for (const QString& p : partes)
        larguraTitulo = std::max(larguraTitulo, view_->horizontalHeader()->fontMetrics().horizontalAdvance(p) + 14);
    }
    minimo[static_cast<size_t>(i)] = std::max(c.minWidth, larguraTitulo);
    int w = c.width;
    // Without a set width, the field's display width decides: 20 characters of 7 pixels give 148,
    // while 100 characters would give 708 and are held at 400. The title's minimum is applied
    // afterwards and may exceed that limit.
    if (w <= 0) w = std::clamp((f ? f->displayWidth() : 10) * charWidth + 8, 30, 400);
    view_->setColumnWidth(i, std::max(w, minimo[static_cast<size_t>(i)]));
  }
  // A band of a given width shares it over its visible columns in the ratio of their widths.
  for (const GridBand& b : bands_) {
    if (b.width <= 0) continue;
    // A band that reaches past the last column is cut there.
    const int fim = std::min(columnCount(), b.firstColumn + b.columnCount);
    int soma = 0;
    for (int i = b.firstColumn; i < fim; ++i)
      if (!view_->isColumnHidden(i)) soma += view_->columnWidth(i);
    if (soma <= 0) continue;
    int resto = b.width;
    int ultima = -1;
    for (int i = b.firstColumn; i < fim; ++i) {
      if (view_->isColumnHidden(i)) continue;
      // Whole pixels are rounded down: a band of 200 over three columns of 50 gives 66 each, and
      // the 2 left over go to the last visible one, making 68. The product is taken in 64 bits so
      // that it cannot overflow an int.
      const int w = static_cast<int>(static_cast<long long>(view_->columnWidth(i)) * b.width / soma);
      view_->setColumnWidth(i, w);
      resto -= w;
      ultima = i;
    }
    if (ultima >= 0) view_->setColumnWidth(ultima, view_->columnWidth(ultima) + resto);  // the rounding
    // The minimum widths win over the band's width, so a band can end up wider than asked.
    for (int i = b.firstColumn; i < fim; ++i)
      if (!view_->isColumnHidden(i))
        view_->setColumnWidth(i, std::max(view_->columnWidth(i), minimo[static_cast<size_t>(i)]));
  }
  if (frozen_) {
    for (int i = 0; i < columnCount(); ++i) {
      // The frozen view has the same columns as the main one and hides all beyond the frozen
      // count.
      frozen_->setColumnHidden(i, i >= frozenCount_ || view_->isColumnHidden(i));
      frozen_->setColumnWidth(i, view_->columnWidth(i));
    }
    updateFrozenGeometry();
  }
  bandRow_->update();
}

// An empty list hides the band row, and applyColumns() then gives the columns back their own
// widths.
void DataGrid::setBands(const std::vector<GridBand>& bands) {
  bands_ = bands;
  bandRow_->setVisible(!bands_.empty());
  applyColumns();
}

// Zero or less returns to the header's natural height. The columns are laid out again because
// wrapping changes how narrow a title lets its column be.
void DataGrid::setHeaderHeight(int pixels) {
  headerHeight_ = std::max(0, pixels);
  for (QTableView* v : {static_cast<QTableView*>(view_), static_cast<QTableView*>(frozen_)}) {
    if (!v) continue;
    QHeaderView* h = v->horizontalHeader();
    // A title row of its own height wraps its captions at their spaces.
    h->setDefaultAlignment(headerHeight_ > 0 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap) : Qt::Alignment(Qt::AlignCenter));
    if (headerHeight_ > 0) {
      h->setFixedHeight(headerHeight_);
    } else {
      // setFixedHeight() sets both limits, so both have to be released.
      h->setMinimumHeight(0);
      h->setMaximumHeight(QWIDGETSIZE_MAX);
    }
  }
  applyColumns();
  updateFrozenGeometry();
  bandRow_->update();
}

int DataGrid::headerHeight() const {
  return headerHeight_ > 0 ? headerHeight_ : view_->horizontalHeader()->sizeHint().height();
}

// Gives the visible horizontal extent of a column in the grid's coordinates. The top of 0 and
// height of 1 merely keep the rectangle from being empty; callers put in their own.
QRect DataGrid::columnSpan(int column) const {
  if (column < 0 || column >= columnCount() || view_->isColumnHidden(column)) return {};
  QHeaderView* h = view_->horizontalHeader();
  const int x0 = view_->viewport()->mapTo(this, QPoint(0, 0)).x();
  const bool frozen = column < frozenCount_;
  // Frozen columns do not scroll, so their unscrolled position is used. For the others, with x0 at
  // 1 and 100 frozen pixels, a column 80 wide at viewport position 60 runs from 61 to 141 and is
  // cut to 101-141.
  int left = x0 + (frozen ? h->sectionPosition(column) : h->sectionViewportPosition(column));
  int right = left + h->sectionSize(column);
  if (!frozen) {
    // scrolled under the frozen columns, or out of the viewport
    left = std::max(left, x0 + frozenWidth());
    right = std::min(right, x0 + view_->viewport()->width());
  }
  if (right <= left) return {};
  return QRect(left, 0, right - left, 1);
}

QRect DataGrid::bandRect(int band) const {
  if (band < 0 || band >= static_cast<int>(bands_.size())) return {};
  const GridBand& b = bands_[static_cast<size_t>(band)];
  QRect r;
  // Columns out of sight give a null rectangle, which does not change the union, so a band shrinks
  // to the part still visible.
  for (int c = b.firstColumn; c < b.firstColumn + b.columnCount; ++c) r |= columnSpan(c);
  if (r.isEmpty()) return {};
  return QRect(r.left(), bandRow_->y(), r.width(), bandRow_->height());
}

// Creates the overlay view on first use and deletes it at zero; between other counts the view is
// kept and applyColumns() adapts it.
void DataGrid::setFrozenColumns(int n) {
  frozenCount_ = std::max(0, n);
  if (frozenCount_ == 0) {
    delete frozen_;
    frozen_ = nullptr;
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    applyColumns();
    return;
  }
  if (!frozen_) {
    // A child of view_, so it is drawn over it and moves with it.
    frozen_ = new DataGridView(view_);
    frozen_->setObjectName(QStringLiteral("frozen"));
    frozen_->setModel(model_);
    // One shared selection model keeps the current cell the same in both views. It must follow
    // setModel(), which installs a new selection model.
    frozen_->setSelectionModel(view_->selectionModel());
    frozen_->setSelectionBehavior(view_->selectionBehavior());
    // Keyboard focus and cell editors stay with the main view.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->verticalHeader()->hide();
    // Row heights must match, or the two halves of a row would drift apart.
    frozen_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setHighlightSections(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameStyle(QFrame::NoFrame);
    frozen_->setWordWrap(false);
    frozen_->setVerticalScrollMode(view_->verticalScrollMode());
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Each view drives the other. This does not loop, because a scroll bar signals only when its
    // value really changes.
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(), &QScrollBar::setValue);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int i) { titleClicked(i); });
    connect(frozen_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
    frozen_->show();
    frozen_->horizontalHeader()->setDefaultAlignment(view_->horizontalHeader()->defaultAlignment());
    if (headerHeight_ > 0) frozen_->horizontalHeader()->setFixedHeight(headerHeight_);
    // The new view has to receive the font, palette and header style that the main one already
    // has.
    applyStyle();
  }
  applyColumns();
}

QTableView* DataGrid::frozenView() const { return frozen_; }

// Measured on the main view's visible columns, so it is 0 when nothing is frozen and scrollTo()
// then keeps Qt's behaviour.
int DataGrid::frozenWidth() const {
  int w = 0;
  for (int i = 0; i < std::min(frozenCount_, columnCount()); ++i)
    if (!view_->isColumnHidden(i)) w += view_->columnWidth(i);
  return w;
}

void DataGrid::updateFrozenGeometry() {
  if (!frozen_) return;
  const int fw = view_->frameWidth();
  // Covers the header and the rows but stops above the horizontal scroll bar, which stays within
  // reach.
  frozen_->setGeometry(fw + (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0), fw,
                       frozenWidth(), view_->viewport()->height() + view_->horizontalHeader()->height());
  // Set again after the resize, which can change the range of the overlay's scroll bar.
  frozen_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

void DataGrid::setReadOnly(bool on) {
  readOnly_ = on;
  view_->viewport()->update();
}

void DataGrid::setRowSelect(bool on) {
  view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

int DataGrid::currentColumn() const {
  QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.column() : -1;
}

// Keeps the view's current row, or takes the dataset's when the view has none. A column out of
// range is ignored.
void DataGrid::setCurrentColumn(int column) {
  db::Dataset* d = dataset();
  const int row = view_->currentIndex().isValid() ? view_->currentIndex().row() : (d ? d->currentRow() : -1);
  if (row < 0 || column < 0 || column >= columnCount()) return;
  // Keeps the selection slot from taking this for a move by the user.
  syncing_ = true;
  view_->setCurrentIndex(model_->index(row, column));
  syncing_ = false;
}

void DataGrid::setNewItemRowText(const QString& text) {
  newItemRow_->setText(text);
  newItemRow_->setVisible(!text.isEmpty());
}

// isHidden() reflects what was asked for; isVisible() would be false as long as the grid itself is
// not on screen.
QString DataGrid::newItemRowText() const { return newItemRow_->isHidden() ? QString() : newItemRow_->text(); }

// Does nothing on a closed dataset or a read-only or disabled grid. setCurrentColumn() keeps the
// view's row, so this relies on the signals of append() having already moved the view to the new
// record.
void DataGrid::appendNewItem() {
  db::Dataset* d = dataset();
  if (!d || !d->active() || readOnly_ || !isEnabled()) return;
  d->append();
  int primeira = 0;
  while (primeira < columnCount() && view_->isColumnHidden(primeira)) ++primeira;
  setCurrentColumn(primeira);
  view_->setFocus(Qt::OtherFocusReason);
}

// Goes to the next visible column and from the last back to the first, staying in the same row.
// With columns 0, 2 and 3 visible, 2 leads to 3 and 3 to 0. A current column that is hidden or
// missing leads to the first.
void DataGrid::moveToNextColumn() {
  std::vector<int> visible;
  for (int i = 0; i < columnCount(); ++i)
    if (!view_->isColumnHidden(i)) visible.push_back(i);
  if (visible.empty()) return;
  const int cur = currentColumn();
  auto it = std::find(visible.begin(), visible.end(), cur);
  int next = visible.front();
  if (it != visible.end() && it + 1 != visible.end()) next = *(it + 1);
  setCurrentColumn(next);
}

// `target` is the widget that received the key. False means that the grid does not use Enter and
// the caller may treat it in its own way.
bool DataGrid::enterPressed(QWidget* target) {
  if (!enterMovesColumn_) return false;
  // A widget inside the view that is neither the view nor its viewport is taken for the cell
  // editor.
  if (target != view_ && view_->isAncestorOf(target) && target != view_->viewport()) {
    // an open cell editor: its text goes into the field first
    view_->finishEditing(target);
    view_->setFocus(Qt::OtherFocusReason);
  }
  moveToNextColumn();
  return true;
}

// Brings the view to the dataset's current record, keeping the column, or using the first visible
// one if there is none or it is hidden.
void DataGrid::syncFromDataset() {
  db::Dataset* d = dataset();
  if (!d || !d->active() || d->currentRow() < 0 || columnCount() == 0) return;
  int col = currentColumn();
  if (col < 0 || view_->isColumnHidden(col)) {
    col = 0;
    while (col < columnCount() && view_->isColumnHidden(col)) ++col;
    if (col >= columnCount()) return;
  }
  const QModelIndex target = model_->index(d->currentRow(), col);
  // Already there: leaving early also avoids scrolling the view under the user.
  if (view_->currentIndex() == target) return;
  syncing_ = true;
  view_->setCurrentIndex(target);
  view_->scrollTo(target);
  syncing_ = false;
}

// Carries the user's move to the dataset. checkBrowseMode() comes first so that a pending edit is
// settled before the record changes.
void DataGrid::rowChangedByUser(int row) {
  db::Dataset* d = dataset();
  if (!d || !d->active()) return;
  const bool ok = guard([&] {
    if (d->currentRow() == row) return;
    d->checkBrowseMode();
    d->setRecNo(row + 1);
  });
  // If a step threw, or the dataset ended on another record, the view goes back to where the
  // dataset really is.
  if (!ok || d->currentRow() != row) syncFromDataset();
}

// Runs the screen's callback, which may call setSortMarker(), then shows the stored marker again
// in both headers.
void DataGrid::titleClicked(int column) {
  if (onTitleClick) guard([&] { onTitleClick(column); });
  // The header flips its own marker on a click; the screen's decision holds.
  for (QTableView* v : {static_cast<QTableView*>(view_), static_cast<QTableView*>(frozen_)}) {
    if (!v) continue;
    QHeaderView* h = v->horizontalHeader();
    h->setSortIndicatorShown(sortColumn_ >= 0);
    if (sortColumn_ >= 0) h->setSortIndicator(sortColumn_, sortOrder_);
  }
}

// Remembers the marker so that titleClicked() can restore it; a column of -1 hides it.
void DataGrid::setSortMarker(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  for (QTableView* v : {static_cast<QTableView*>(view_), static_cast<QTableView*>(frozen_)}) {
    if (!v) continue;
    QHeaderView* h = v->horizontalHeader();
    h->setSortIndicatorShown(column >= 0);
    h->setSortIndicator(column, order);
  }
}

void DataGrid::clearSortMarker() { setSortMarker(-1, Qt::AscendingOrder); }

void DataGrid::setStyleSheetName(const QString& name) {
  // style_ points at the object that gridStyleSheet() returns, so that object must outlive its use
  // by the grid.
  style_ = &gridStyleSheet(name);
  applyStyle();
}

void DataGrid::applyStyle() {
  const GridStyleSheet& s = *style_;
  view_->setFont(s.content.font);
  QPalette p = view_->palette();
  // The two groups differ in the highlight alone: the selection has other colours while the window
  // is inactive.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    const GridStyleElement& sel = g == QPalette::Active ? s.selection : s.inactive;
    p.setColor(g, QPalette::Highlight, sel.background);
    p.setColor(g, QPalette::HighlightedText, sel.text);
    p.setColor(g, QPalette::Base, s.content.background);
    p.setColor(g, QPalette::AlternateBase, s.contentEven.background);
    p.setColor(g, QPalette::Text, s.content.text);
  }
  view_->setPalette(p);
  // The line colour is derived from the footer's background, as in DataGridBands, so header and
  // bands have matching lines.
  view_->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; font-family: %2; font-size: %3pt;"
                     " border: 0px; border-right: 1px solid %4; border-bottom: 1px solid %4; padding: 2px; }")
          .arg(s.header.background.name(), s.header.font.family())
          .arg(s.header.font.pointSize())
          .arg(s.footer.background.darker(130).name()));
  view_->verticalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
                                             .arg(s.indicator.background.name(), s.indicator.text.name()));
  // Copies from view_, so it has to come after view_ has been set up.
  if (frozen_) {
    frozen_->setFont(view_->font());
    frozen_->setPalette(view_->palette());
    frozen_->horizontalHeader()->setStyleSheet(view_->horizontalHeader()->styleSheet());
  }
  bandRow_->setFont(s.bandHeader.background.isValid() ? s.bandHeader.font : s.header.font);
  // The band row's height follows its font, so the layout must ask for it again.
  bandRow_->updateGeometry();
  bandRow_->update();
  footer_->update();
  view_->viewport()->update();
}

// The screen's text wins when it returns one, even an empty one. No value, or an exception caught
// by guard(), falls back to the field's text.
QString DataGrid::displayText(int row, int column) const {
  if (onDisplayText) {
    std::optional<QString> t;
    guard([&] { t = onDisplayText(row, column); });
    if (t) return *t;
  }
  db::Field* f = columnField(column);
  return f ? QString::fromStdString(f->displayTextAt(row)) : QString();
}

CellStyle DataGrid::cellStyle(int row, int column) const {
  const GridStyleSheet& s = *style_;
  // rows counted from 1: the first row is an odd one
  const GridStyleElement& base = row % 2 == 1 ? s.contentEven : s.content;
  CellStyle cs{base.background, base.text, false};
  // The row's callback runs before the cell's, so the cell's changes win. Both start from the
  // striped base: row 0 takes `content`, row 1 `contentEven`.
  if (onRowStyle) guard([&] { onRowStyle(row, cs); });
  if (onCellStyle) guard([&] { onCellStyle(row, column, cs); });
  return cs;
}

bool DataGrid::footerVisible() const { return !footer_->isHidden(); }

void DataGrid::setFooterVisible(bool on) { footer_->setVisible(on); }

// Only marks the values as out of date; they are added up again when next asked for, so many
// changes in a row cost one calculation.
void DataGrid::footerDirty() {
  footerValid_ = false;
  footer_->update();
}

// Fills one value per column and keeps them, because a sum reads every record. A closed dataset,
// or a sum over a missing field, gives 0. It is const because painting calls it, so it writes to
// cached members.
void DataGrid::computeFooter() const {
  if (footerValid_) return;
  footerValues_.assign(columns_.size(), 0.0);
  db::Dataset* d = dataset();
  if (d && d->active()) {
    const int n = d->recordCount();
    for (size_t i = 0; i < columns_.size(); ++i) {
      const GridColumn& c = columns_[i];
      if (c.footer == GridColumn::Footer::Count) {
        footerValues_[i] = n;
      } else if (c.footer == GridColumn::Footer::Sum) {
        db::Field* f = columnField(static_cast<int>(i));
        if (!f) continue;
        double sum = 0;
        for (int r = 0; r < n; ++r) sum += f->asFloatAt(r);
        footerValues_[i] = sum;
      }
    }
  }
  footerValid_ = true;
}

double DataGrid::footerValue(int column) const {
  computeFooter();
  return column >= 0 && static_cast<size_t>(column) < footerValues_.size() ? footerValues_[static_cast<size_t>(column)]
                                                                           : 0.0;
}

QString DataGrid::footerText(int column) const {
  if (column < 0 || column >= columnCount()) return QString();
  const GridColumn& c = columns_[static_cast<size_t>(column)];
  if (c.footer == GridColumn::Footer::None) return QString();
  const double v = footerValue(column);
  // A count without a format is a plain whole number and does not take the field's format, which
  // describes the values and not how many there are.
  if (c.footer == GridColumn::Footer::Count && c.footerFormat.isEmpty())
    return QString::number(static_cast<long long>(v));
  std::string pattern = c.footerFormat.toStdString();
  // A sum without a format of its own looks like the column's values.
  if (pattern.empty())
    if (db::Field* f = columnField(column)) pattern = f->displayFormat();
  return qs(db::formatFloat(pattern, v));
}

// For changes that no signal announces: cells are read again and the footer recalculated. The
// model is not reset, so a different number of rows or columns is not picked up here.
void DataGrid::invalidate() {
  footerDirty();
  view_->viewport()->update();
}

}  // namespace varno::ui
