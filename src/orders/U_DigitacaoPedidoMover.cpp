/*
 * Shows the order under the cursor of the order list and has the database move it to another
 * company. On show, the form fills its labels from the list's MainTable and loads the permitted
 * target companies into the combo, leaving out the order's own. Confirming asks first, then calls
 * the server procedure with the order's key and the chosen company. The form keeps no copy of the
 * order: it reads the list's current row both on show and on confirm, so F_DigitacaoPedido must
 * exist and its cursor must stay on the same order in between.
 */
#include "orders/U_DigitacaoPedidoMover.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

TF_DigitacaoPedidoMover* F_DigitacaoPedidoMover = nullptr;

namespace {
QString texto(db::Dataset& d, const char* campo) {
  return QString::fromStdString(d.fieldByName(campo).asString());
}
// The first of the two columns the dataset has (the list names the customer's name
// NOME_CLIENTE).
QString textoOu(db::Dataset& d, const char* campo, const char* alternativo) {
  return texto(d, d.findField(campo) ? campo : alternativo);
}
// Reads the key as a whole number, so the labels and the question show it without decimals.
QString chave(db::Dataset& d, const char* campo) {
  return QString::number(static_cast<qlonglong>(d.fieldByName(campo).asInteger()));
}
}  // namespace

TF_DigitacaoPedidoMover::TF_DigitacaoPedidoMover(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoMover"));
  setWindowTitle(QStringLiteral("Mover Pedido"));
  F_DigitacaoPedidoMover = this;
  Q_Empresa.setName("Q_Empresa");
  // RAZAO_SOCIAL here is the text for the combo, built from code and name: code 5 gives "(05) "
  // and then the name. ORDER BY 2 sorts by that text, not by the numeric code.
  Q_Empresa.sql() =
      "SELECT /*PRG# 0263*/ E.CODIGO_EMPRESA,\n"
      "       '(' || TO_CHAR(E.CODIGO_EMPRESA, 'FM9999900') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL\n"
      "  FROM VARNO_FIS.EMPRESA E\n"
      " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM VARNO.EMPRESAS_PERMITIDAS)\n"
      "   AND E.CODIGO_EMPRESA <> :CODIGO_EMPRESA_ORIGEM\n"
      " ORDER BY 2";

  gbOrigem = new QGroupBox(QStringLiteral("Pedido Origem"), this);
  gbOrigem->setObjectName(QStringLiteral("gbOrigem"));
  auto* f = new QFormLayout(gbOrigem);
  // Takes the member pointer by reference, so one call creates the label, stores it in the form's
  // field and adds its row.
  auto valor = [&](QLabel*& l, const char* nome, const QString& rotulo) {
    l = new QLabel(gbOrigem);
    l->setObjectName(QString::fromLatin1(nome));
    f->addRow(new QLabel(rotulo, gbOrigem), l);
  };
  valor(txtEmpresa, "txtEmpresa", QStringLiteral("Empresa"));
  valor(txtPedido, "txtPedido", QStringLiteral("Pedido"));
  valor(txtAgente, "txtAgente", QStringLiteral("Agente"));
  valor(txtCliente, "txtCliente", QStringLiteral("Cliente"));
  valor(txtCategoria, "txtCategoria", QStringLiteral("Categoria"));
  valor(txtTotalPedido, "txtTotalPedido", QStringLiteral("Total Pedido"));
  formLayout()->addWidget(gbOrigem);
  auto* destino = new QWidget(this);
  auto* fd = new QFormLayout(destino);
  ComboEmpresa = new QComboBox(destino);
  ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
  ComboEmpresa->setMinimumWidth(320);
  fd->addRow(new QLabel(QStringLiteral("Empresa Destino"), destino), ComboEmpresa);
  formLayout()->addWidget(destino);

  // spacer, "&Confirmar", "&Sair"
  B_Confirmar = new QToolButton(ToolBar1);
  B_Confirmar->setObjectName(QStringLiteral("B_Confirmar"));
  B_Confirmar->setText(QStringLiteral("&Confirmar"));
  B_Confirmar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Inserts the button before the bar's first action; on an empty bar value(0) is null and the
  // button is appended.
  ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Confirmar);
  ui::connectGuarded(B_Confirmar, &QToolButton::clicked, this, [this](bool) { B_ConfirmarClick(); });
  // The company query waits for the show, as its parameter comes from the order that is current
  // then.
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoMover::~TF_DigitacaoPedidoMover() {
  // Clears the global pointer just when it still points here, so destroying an old form leaves a
  // newer one's pointer alone.
  if (F_DigitacaoPedidoMover == this) F_DigitacaoPedidoMover = nullptr;
}

void TF_DigitacaoPedidoMover::FormShow() {
  exibeDadosPedidoOrigem();
  // Closed first, so that the open below runs again with the company of the order now current.
  Q_Empresa.close();
  Q_Empresa.paramByName("CODIGO_EMPRESA_ORIGEM").setValue(F_DigitacaoPedido->MainTable.fieldByName("CODIGO_EMPRESA").value());
  Q_Empresa.open();
  ComboEmpresa->clear();
  const db::Field& cod = Q_Empresa.fieldByName("CODIGO_EMPRESA");
  const db::Field& nome = Q_Empresa.fieldByName("RAZAO_SOCIAL");
  for (int r = 0; r < Q_Empresa.recordCount(); ++r)
    ComboEmpresa->addItem(QString::fromStdString(nome.asStringAt(r)), cod.asFloatAt(r));
  // With no target company the index is -1, currentData is invalid and empresaDestino returns 0.
  ComboEmpresa->setCurrentIndex(ComboEmpresa->count() > 0 ? 0 : -1);
}

void TF_DigitacaoPedidoMover::exibeDadosPedidoOrigem() {
  db::Query& m = F_DigitacaoPedido->MainTable;
  txtEmpresa->setText(chave(m, "CODIGO_EMPRESA") + " - " + texto(F_DigitacaoPedido->Q_Empresa, "RAZAO_SOCIAL"));
  txtPedido->setText(texto(m, "NUMERO_PEDIDO"));
  txtAgente->setText(chave(m, "CODIGO_ENTIDADE_REPRESENTANTE") + " - " + texto(m, "NOME_FANTASIA_REPRESENTANTE"));
  txtCliente->setText(chave(m, "CODIGO_ENTIDADE_CLIENTE") + " - " + textoOu(m, "NOME_FANTASIA_CLIENTE", "NOME_CLIENTE"));
  txtCategoria->setText(chave(m, "SEQUENCIAL_CATEGORIA_PEDIDO") + " - " + texto(m, "DESCRICAO_CATEGORIA"));
  txtTotalPedido->setText(texto(m, "VALOR_TOTAL_GRID"));
}

double TF_DigitacaoPedidoMover::empresaDestino() const {
  const QVariant v = ComboEmpresa->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

void TF_DigitacaoPedidoMover::B_ConfirmarClick() {
  db::Query& m = F_DigitacaoPedido->MainTable;
  const QString pergunta = "O Pedido " + texto(m, "NUMERO_PEDIDO") + QString::fromUtf8(" será cancelado na Empresa ") +
                           chave(m, "CODIGO_EMPRESA") + QString::fromUtf8(" e será movido para a Empresa ") +
                           QString::number(static_cast<qlonglong>(empresaDestino())) +
                           QString::fromUtf8(". Confirma a operação?");
  // An answer other than yes leaves before the database is touched.
  if (ui::prompts().message(ui::MsgKind::Confirmation, pergunta, ui::MsgButtons::YesNo) != ui::mrYes) return;
  // Move and commit share one block: if the procedure raises an error, COMMIT is not reached. An
  // exception from exec also skips the mrOk below.
  db::exec(
      "BEGIN\n"
      "  VARNO_VEN.PKG_PEDIDO.MOVER_PEDIDO_EMPRESA(:SEQUENCIAL_PEDIDO_ORIGEM, :CODIGO_EMPRESA_DESTINO);\n"
      "  COMMIT;\n"
      "END;",
      {{"SEQUENCIAL_PEDIDO_ORIGEM", m.fieldByName("SEQUENCIAL_PEDIDO").value()},
       {"CODIGO_EMPRESA_DESTINO", empresaDestino()}});
  setModalResult(ui::mrOk);
}

}  // namespace varno::orders
