// The store chooser of a distributed order.
#include "orderitems/U_DigitacaoPedidoDetalhesRedeLojas.h"

#include <QToolBar>
#include <QToolButton>

#include "orderitems/DistribuicaoRede.h"
#include "orderitems/DistribuicaoRede_Sql.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

// Lets the user tick the stores that take part in a distributed order and hands the result to the
// distribution code. Showing the form runs the query for the order and takes the starting store
// count from the result. From then on each change of SELECIONADO goes through one handler, which
// adjusts qtdeAdicionada or takes the tick back. Nothing is stored while ticking: the confirm
// button walks the dataset, passes the new and old state of the stores with the count, and closes
// the form.
TF_DigitacaoPedidoDetalhesRedeLojas* F_DigitacaoPedidoDetalhesRedeLojas = nullptr;

const char* const MsgLojaBloqueada = "ATENÇÃO! O Cliente está Bloqueado. Por favor verifique.";
const char* const MsgLimiteLojas =
    "ATENÇÃO! É permitido selecionar apenas 50 Lojas para a distribuição. Por favor verifique.";

TF_DigitacaoPedidoDetalhesRedeLojas::TF_DigitacaoPedidoDetalhesRedeLojas(double sequencialPedido, QWidget* parent)
    : forms::TF_Single_Form5(parent), sequencialPedido_(sequencialPedido) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalhesRedeLojas"));
  setWindowTitle(QStringLiteral("Redes Lojas"));
  ui_.B_Adicionar = new QToolButton(this);
  ui_.B_Adicionar->setObjectName(QStringLiteral("B_Adicionar"));
  ui_.B_Adicionar->setText(QStringLiteral("&Confirmar"));
  ui_.B_Adicionar->setToolTip(QStringLiteral("Adicionar Lojas Selecionadas"));
  ui_.B_Adicionar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // value(1) gives null when the bar has fewer than two actions, and insertWidget then appends the
  // button instead.
  ToolBar1->insertWidget(ToolBar1->actions().value(1), ui_.B_Adicionar);

  Q_RedesLojas.setName("Q_RedesLojas");
  Q_RedesLojas.sql().setText(sql::RedesLojas());
  Q_RedesLojas.setUpdateObject(&UPD_RedesLojas);
  Q_RedesLojas.setCachedUpdates(true);
  // The handler is attached after opening because it hangs on the field object of the open
  // dataset. The desfazendo_ test keeps the handler's own reset of a refused tick from being
  // counted as an untick.
  Q_RedesLojas.afterOpen = [this](db::Dataset& d) {
    d.fieldByName("SELECIONADO").onChange = [this](db::Field&) {
      if (!desfazendo_) cxGridRedesLojasDBTVSELECIONADOPropertiesChange();
    };
  };
  DS_RedesLojas.setDataset(&Q_RedesLojas);

  ui_.cxGridRedesLojas = new ui::DataGrid(this);
  ui_.cxGridRedesLojas->setObjectName(QStringLiteral("cxGridRedesLojas"));
  ui_.cxGridRedesLojas->setDataSource(&DS_RedesLojas);
  struct Coluna {
    const char* campo;
    const char* titulo;
    bool visivel;
  };
  const Coluna colunas[] = {{"SELECIONADO", "", true},          {"OLD_SELECAO", "", false},
                            {"COLUNA", "", false},               {"CODIGO_CLIENTE", "Código", true},
                            {"CGC", "CNPJ", true},               {"NOME_FANTAZIA", "Fantasia", true},
                            {"RAZAO_SOCIAL", "Razão Social", true}, {"SITUACAO_CLIENTE", "", false},
                            {"DESCRICAO_SIT_CLIENTE", "Situação", true}};
  for (const auto& c : colunas) {
    ui::GridColumn g;
    g.fieldName = QString::fromLatin1(c.campo);
    g.title = QString::fromUtf8(c.titulo);
    g.visible = c.visivel;
    // The tick column is the one editable column; checkBox is derived from readOnly, so this must
    // be set first.
    g.readOnly = g.fieldName != QLatin1String("SELECIONADO");
    g.checkBox = !g.readOnly;
    if (g.checkBox) g.width = 28;
    ui_.cxGridRedesLojas->addColumn(g);
  }
  // Blocked stores in red; the selected row white on dark blue.
  ui_.cxGridRedesLojas->onCellStyle = [this](int row, int, ui::CellStyle& s) {
    // The status is read by row number, so painting does not move the dataset's cursor. The
    // selected-row test comes second and overrides the red of a blocked store.
    s.text = Q_RedesLojas.fieldByName("SITUACAO_CLIENTE").asStringAt(row) == "B" ? QColor(Qt::red) : QColor(Qt::black);
    if (Q_RedesLojas.currentRow() == row) {
      s.text = Qt::white;
      s.background = QColor(10, 36, 106);
    }
  };
  formLayout()->addWidget(ui_.cxGridRedesLojas, 1);
  resize(700, 450);

  ui::connectGuarded(ui_.B_Adicionar, &QToolButton::clicked, this, [this](auto&&...) { B_AdicionarClick(); });
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoDetalhesRedeLojas::~TF_DigitacaoPedidoDetalhesRedeLojas() {
  if (F_DigitacaoPedidoDetalhesRedeLojas == this) F_DigitacaoPedidoDetalhesRedeLojas = nullptr;
}

void TF_DigitacaoPedidoDetalhesRedeLojas::FormShow() {
  forms::TF_Single_Form5::FormShow();
  Q_RedesLojas.close();
  Q_RedesLojas.paramByName("SEQUENCIAL_PEDIDO").setValue(sequencialPedido_);
  Q_RedesLojas.open();
  // The count comes from the first row, so it is read right after opening; with no rows it starts
  // at 0.
  qtdeAdicionada = Q_RedesLojas.isEmpty() ? 0 : static_cast<int>(Q_RedesLojas.fieldByName("QTDE_ADICIONADA").asInteger());
}

void TF_DigitacaoPedidoDetalhesRedeLojas::cxGridRedesLojasDBTVSELECIONADOPropertiesChange() {
  auto& sel = Q_RedesLojas.fieldByName("SELECIONADO");
  // Takes back a refused tick. qtdeAdicionada stays as it was, because the refused tick had not
  // been added yet.
  const auto desfaz = [&](const char* msg) {
    ui::prompts().error(QString::fromUtf8(msg));
    desfazendo_ = true;
    sel.setAsInteger(0);
    desfazendo_ = false;
  };
  if (sel.asInteger() == 0) {
    --qtdeAdicionada;
  } else if (Q_RedesLojas.fieldByName("SITUACAO_CLIENTE").asString() == "B") {
    desfaz(MsgLojaBloqueada);
  } else if (qtdeAdicionada + 1 > SlotsDistribuicao) {
    desfaz(MsgLimiteLojas);
  } else {
    ++qtdeAdicionada;
  }
}

void TF_DigitacaoPedidoDetalhesRedeLojas::gravaLojasSelecionadas() {
  if (Q_RedesLojas.isEditing()) Q_RedesLojas.post();
  std::vector<MudancaLoja> mudancas;
  for (Q_RedesLojas.first(); !Q_RedesLojas.eof(); Q_RedesLojas.next())
    mudancas.push_back({Q_RedesLojas.fieldByName("CODIGO_CLIENTE").asFloat(),
                        Q_RedesLojas.fieldByName("SELECIONADO").asInteger() == 1,
                        Q_RedesLojas.fieldByName("OLD_SELECAO").asInteger() == 1});
  orderitems::gravaLojasSelecionadas(sequencialPedido_, qtdeAdicionada, mudancas);
}

void TF_DigitacaoPedidoDetalhesRedeLojas::B_AdicionarClick() {
  gravaLojasSelecionadas();
  close();
}

}  // namespace varno::orderitems
