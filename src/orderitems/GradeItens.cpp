// The items grid of the order editor.
#include "orderitems/GradeItens.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QToolTip>

#include "orderitems/RegrasItem.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"

namespace varno::orderitems {

namespace {
// The hint over the "Nº Itens" cells: once per row, hidden elsewhere and when the mouse leaves.
class DicaNumeroItens : public QObject {
 public:
  // Sets up the order editor's items grid: columns built from one static table, footer sums, cell
  // colours worked out at paint time and a hint over the "Nº Itens" cells. ConfiguraGradeItens can
  // run again on the same grid, since it clears the columns and installs the hint once.
  // AjustaColunasGradeItens later switches the three optional columns on or off without rebuilding
  // the rest. The colours are decided by CorCelulaItem from the dataset's values and the minimum
  // price the grid displays.
  DicaNumeroItens(ui::DataGrid& grid) : QObject(&grid), grid_(grid) {}
  // Watches the mouse without consuming the events: it returns false, so selection and scrolling
  // in the grid still work.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove) {
      auto* m = static_cast<QMouseEvent*>(e);
      const QModelIndex i = grid_.view()->indexAt(m->position().toPoint());
      const int coluna = grid_.columnOf(QStringLiteral("QUANTIDADE_ITEM_FATOR"));
      if (i.isValid() && i.column() == coluna) {
        // The last hinted row is remembered, so moving within one cell does not show the hint
        // again. Leaving the column resets it to -1, and coming back to the same row shows it once
        // more.
        if (i.row() != linha_) {
          linha_ = i.row();
          QToolTip::showText(m->globalPosition().toPoint(),
                             QString::fromUtf8("Base de calculo para variação de preços por unidade vendida"),
                             grid_.view()->viewport());
        }
      } else {
        QToolTip::hideText();
        linha_ = -1;
      }
    } else if (e->type() == QEvent::Leave) {
      QToolTip::hideText();
      linha_ = -1;
    }
    return false;
  }

 private:
  ui::DataGrid& grid_;
  int linha_ = -1;
};

struct ColunaItem {
  const char* titulo;
  const char* campo;
  ui::GridColumn::Footer rodape;
  const char* formato;
};
}  // namespace

void ConfiguraGradeItens(ui::DataGrid& grid, const OpcoesGradeItens& o) {
  using F = ui::GridColumn::Footer;
  static const ColunaItem colunas[] = {
      {"Produto", "CODIGO_PRODUTO", F::None, ""},
      {"Descrição", "NOME", F::None, ""},
      {"Validade", "DATA_VALIDADE", F::None, ""},
      {"Nº Itens", "QUANTIDADE_ITEM_FATOR", F::Sum, ",##0"},
      {"Quantidade", "QUANTIDADE_ITEM", F::Sum, "###,##0"},
      {"Peso", "PESO_ITEM", F::Sum, "###,##0.000"},
      {"Und", "TIPO_UNIDADE_MEDIDA", F::None, ""},
      {"Unitário", "VALOR_UNITARIO", F::None, ""},
      {"Preço Mínimo", "PRECO_MINIMO", F::None, ""},
      {"Total", "VALOR_TOTAL", F::Sum, "###,##0.00"},
      {"Qtde Original", "QUANTIDADE_ORIGINAL", F::Sum, "###,##0.000"},
      {"Unidade", "QUANTIDADE_EXPEDIDO", F::None, ""},
      {"Código", "NUMERO_TABELA", F::None, ""},
      {"Tabela de Preço", "DESCRICAO_TABELA", F::None, ""},
  };
  // Clearing first keeps a second call from duplicating the columns.
  grid.clearColumns();
  for (const auto& c : colunas) {
    ui::GridColumn g;
    g.fieldName = QString::fromUtf8(c.campo);
    g.title = QString::fromUtf8(c.titulo);
    g.readOnly = true;
    g.footer = c.rodape;
    g.footerFormat = QString::fromUtf8(c.formato);
    if (g.fieldName == QLatin1String("PRECO_MINIMO")) g.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Optional columns are added hidden instead of being left out, so AjustaColunasGradeItens can
    // find and show them later.
    if (g.fieldName == QLatin1String("QUANTIDADE_ITEM_FATOR") || g.fieldName == QLatin1String("PRECO_MINIMO"))
      g.visible = o.variaPorUnidade;
    if (g.fieldName == QLatin1String("QUANTIDADE_EXPEDIDO")) g.visible = o.origemBoletim;
    grid.addColumn(g);
  }
  grid.setReadOnly(true);
  grid.setFooterVisible(true);
  // The filter is found again by its object name; a second one would handle the same mouse moves
  // twice.
  if (!grid.findChild<QObject*>(QStringLiteral("DicaNumeroItens"))) {
    auto* dica = new DicaNumeroItens(grid);
    dica->setObjectName(QStringLiteral("DicaNumeroItens"));
    // Without tracking, Qt sends mouse moves only while a button is held, and the hint would not
    // appear on hovering.
    grid.view()->viewport()->setMouseTracking(true);
    grid.view()->viewport()->installEventFilter(dica);
  }
  // The two functions are copied because cells are painted after this call returns, when the
  // options object may be gone.
  const auto liberar = o.permiteLiberarPreco;
  const auto mostra = o.mostraMensagem;
  grid.onCellStyle = [&grid, liberar, mostra](int row, int, ui::CellStyle& st) {
    db::Dataset* d = grid.dataset();
    // A paint request can come with the dataset closed or for a row outside it; the cell then
    // keeps its default style.
    if (!d || !d->active() || row < 0 || row >= d->recordCount()) return;
    const auto texto = [d, row](const char* campo) {
      return QString::fromStdString(d->valueAt(row, d->fieldByName(campo)).asString());
    };
    const auto numero = [d, row](const char* campo) { return d->asFloatAt(row, d->fieldByName(campo)); };
    // The unit price is turned into text with a decimal comma, the form of the displayed minimum
    // it is passed along with.
    const auto unitario = QString::fromStdString(db::Value(numero("VALOR_UNITARIO")).asString()).replace('.', ',');
    // the minimum price as the grid shows it (the query only holds a placeholder)
    const int colMinimo = grid.columnOf(QStringLiteral("PRECO_MINIMO"));
    QString minimo = colMinimo >= 0 ? grid.displayText(row, colMinimo) : texto("PRECO_MINIMO");
    if (!minimo.contains(',')) minimo.replace('.', ',');  // the query's "0.0000"; "1.234,5000" is already ours
    const auto c = CorCelulaItem(texto("ROTULO"), numero("QUANTIDADE"), numero("QUANTIDADE_CORTE"),
                                 row == d->currentRow(), liberar && liberar(), d->isEditing(), unitario,
                                 minimo);
    switch (c.fonte) {
      case CorCelula::Fonte::Preta: st.text = Qt::black; break;
      case CorCelula::Fonte::Vermelha: st.text = Qt::red; break;
      case CorCelula::Fonte::Verde: st.text = Qt::darkGreen; break;
      case CorCelula::Fonte::Branca: st.text = Qt::white; break;
    }
    if (c.fundoSelecionado) st.background = QColor(10, 36, 106);
    // This runs during painting, so the message function can be called many times for the same row
    // and must tolerate that.
    if (c.mostraMensagem && mostra) mostra();
  };
}

// Changes visibility alone. The column is copied, altered and put back, so its title, footer and
// format survive.
void AjustaColunasGradeItens(ui::DataGrid& grid, bool variaPorUnidade, bool origemBoletim) {
  const std::pair<const char*, bool> colunas[] = {
      {"QUANTIDADE_ITEM_FATOR", variaPorUnidade}, {"PRECO_MINIMO", variaPorUnidade}, {"QUANTIDADE_EXPEDIDO", origemBoletim}};
  for (const auto& [campo, visivel] : colunas) {
    const int i = grid.columnOf(QString::fromUtf8(campo));
    if (i < 0) continue;
    ui::GridColumn c = grid.column(i);
    // A column already in the wanted state is not set again.
    if (c.visible == visivel) continue;
    c.visible = visivel;
    grid.setColumn(i, c);
  }
}

}  // namespace varno::orderitems
