// The cut dialog: shows the item, takes the quantity and the justification, cuts.
#include "orderitems/U_DigitacaoPedidoCorteProduto.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "orderitems/CortesItem.h"
#include "orderitems/EditorItens.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

// Cuts a quantity from the order item on which the editor's query stands. The dialog reads that
// row when shown, takes a quantity and a justification, has VerificaCorte judge them and lets
// CortaItem do the cut. The button, the menu entry and the Enter or Tab key end in the same
// handler. The editor is held by reference and must outlive the dialog.
TF_DigitacaoPedidoCorteProduto* F_DigitacaoPedidoCorteProduto = nullptr;

namespace {
constexpr int TamanhoJustificativa = 100;
}

TF_DigitacaoPedidoCorteProduto::TF_DigitacaoPedidoCorteProduto(EditorItens& editor, QWidget* parent)
    : forms::TF_Single_Form5(parent), editor_(editor) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoCorteProduto"));
  setWindowTitle(QStringLiteral("Cortar Produto do Pedido"));
  ui_.btnCortarProduto = new QToolButton(this);
  ui_.btnCortarProduto->setObjectName(QStringLiteral("btnCortarProduto"));
  ui_.btnCortarProduto->setText(QStringLiteral("&Cortar Produto"));
  ui_.btnCortarProduto->setToolTip(QStringLiteral("Cortar Produto"));
  ui_.btnCortarProduto->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Inserted ahead of the toolbar's second action. With fewer than two actions value(1) gives
  // null, and Qt then appends the button at the end.
  ToolBar1->insertWidget(ToolBar1->actions().value(1), ui_.btnCortarProduto);
  auto* item = PopupMenu3->addAction(QStringLiteral("Cortar Produto"));
  item->setObjectName(QStringLiteral("CortarProduto1"));

  auto* corpo = new QWidget(this);
  auto* f = new QFormLayout(corpo);
  const auto rotulo = [this](const char* nome) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
  };
  ui_.lblProduto = rotulo("lblProduto");
  ui_.lblQuantidade = rotulo("lblQuantidade");
  ui_.lblValorUnitario = rotulo("lblValorUnitario");
  ui_.lblQuantidadeOriginal = rotulo("lblQuantidadeOriginal");
  ui_.lblQuantidadeCortada = rotulo("lblQuantidadeCortada");
  ui_.lblUnidade = rotulo("lblUnidade");
  f->addRow(QStringLiteral("Produto"), ui_.lblProduto);
  f->addRow(QStringLiteral("Quantidade"), ui_.lblQuantidade);
  f->addRow(QString::fromUtf8("Valor Unitário"), ui_.lblValorUnitario);
  f->addRow(QStringLiteral("Quantidade Original"), ui_.lblQuantidadeOriginal);
  f->addRow(QString::fromUtf8("Quantidade Já Cortada"), ui_.lblQuantidadeCortada);
  ui_.nedtQtdeCortar = new ui::TNumEdit(this);
  ui_.nedtQtdeCortar->setObjectName(QStringLiteral("nedtQtdeCortar"));
  ui_.nedtQtdeCortar->setAlignment(Qt::AlignRight);
  ui_.nedtQtdeCortar->setShowSeparator(true);
  auto* linha = new QHBoxLayout;
  linha->addWidget(ui_.nedtQtdeCortar);
  linha->addWidget(ui_.lblUnidade);
  f->addRow(QString::fromUtf8("Quantidade à Cortar"), linha);
  ui_.mmJustificativa = new QPlainTextEdit(this);
  ui_.mmJustificativa->setObjectName(QStringLiteral("mmJustificativa"));
  ui_.mmJustificativa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The column holds 100 characters: the memo takes no more.
  QObject::connect(ui_.mmJustificativa, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = ui_.mmJustificativa->toPlainText();
    // Setting the text fires textChanged again; that inner call finds 100 characters, not more,
    // and stops. A paste that brings the text to 130 characters is thus cut once to the first 100.
    if (t.size() > TamanhoJustificativa) {
      ui_.mmJustificativa->setPlainText(t.left(TamanhoJustificativa));
      // setPlainText puts the cursor back at the start, so it is moved to the end for typing to
      // continue there.
      ui_.mmJustificativa->moveCursor(QTextCursor::End);
    }
  });
  f->addRow(QStringLiteral("Justificativa"), ui_.mmJustificativa);
  formLayout()->addWidget(corpo, 1);
  resize(460, 320);

  ui::connectGuarded(ui_.btnCortarProduto, &QToolButton::clicked, this, [this](auto&&...) { btnCortarProdutoClick(); });
  ui::connectGuarded(item, &QAction::triggered, this, [this](bool) { btnCortarProdutoClick(); });
  onShow = [this] { FormShow(); };
  onKeyDown = [this](QWidget*, QKeyEvent* e, bool& handled) {
    // Once there is a quantity above zero and some justification, these keys perform the cut, even
    // from inside the memo. Until then they keep their usual effect, so Tab still moves between
    // fields.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab) &&
        ui_.nedtQtdeCortar->value() > 0 && !ui_.mmJustificativa->toPlainText().isEmpty()) {
      handled = true;
      // The handler throws ui::Abort on a refusal, and a key press does not pass through
      // connectGuarded, so the guard is put here.
      ui::guard([this] { btnCortarProdutoClick(); });
    }
  };
}

TF_DigitacaoPedidoCorteProduto::~TF_DigitacaoPedidoCorteProduto() {
  // The global is cleared only if it points to this dialog, so destroying one instance does not
  // drop the pointer to another.
  if (F_DigitacaoPedidoCorteProduto == this) F_DigitacaoPedidoCorteProduto = nullptr;
}

// Fills the labels from the current row on each showing. Quantities use the mask and decimals that
// belong to the item's unit type, so the labels and the input follow the same unit.
void TF_DigitacaoPedidoCorteProduto::FormShow() {
  forms::TF_Single_Form5::FormShow();
  auto& q = editor_.Q_Item_Pedido();
  const auto texto = [&q](const char* campo) { return QString::fromStdString(q.fieldByName(campo).asString()); };
  const QString tipo = texto("TIPO_UNIDADE_MEDIDA");
  const std::string mascara = MascaraCorte(tipo).toStdString();
  const auto numero = [&](const char* campo) {
    return QString::fromStdString(db::formatFloat(mascara, q.fieldByName(campo).asFloat()));
  };
  // DESC_UNIDADE and NOME may be absent from the query. The unit then falls back to its type code
  // and the name to an empty text.
  const QString unidade = q.findField("DESC_UNIDADE") ? texto("DESC_UNIDADE") : tipo;
  ui_.lblProduto->setText(texto("CODIGO_PRODUTO") + "  " + (q.findField("NOME") ? texto("NOME") : QString()));
  ui_.lblQuantidade->setText(numero("QUANTIDADE") + " " + unidade);
  ui_.lblValorUnitario->setText(
      QString::fromStdString(db::formatFloat("###,##0.0000", q.fieldByName("VALOR_UNITARIO").asFloat())));
  ui_.lblQuantidadeOriginal->setText(numero("QUANTIDADE_ORIGINAL") + " " + unidade);
  ui_.lblQuantidadeCortada->setText(numero("QUANTIDADE_CORTE") + " " + unidade);
  ui_.lblUnidade->setText(unidade);
  ui_.nedtQtdeCortar->setDecimals(CasasCorte(tipo));
  // The quantity starts empty each time, so an earlier value is not cut again by a key press.
  ui_.nedtQtdeCortar->clear();
}

void TF_DigitacaoPedidoCorteProduto::btnCortarProdutoClick() {
  // The menu and the keys reach this method without the button, so its disabled state is tested
  // here as well.
  if (!ui_.btnCortarProduto->isEnabled()) return;
  auto& q = editor_.Q_Item_Pedido();
  const QString justificativa = ui_.mmJustificativa->toPlainText();
  if (const auto r =
          VerificaCorte(ui_.nedtQtdeCortar->value(), justificativa, q.fieldByName("QUANTIDADE").asFloat(),
                        q.fieldByName("QUANTIDADE_ORIGINAL").asFloat(), q.fieldByName("QUANTIDADE_CORTE").asFloat())) {
    ui::mostraRecusa(*r);
    if (r->foco == CampoCorte::Justificativa) ui_.mmJustificativa->setFocus();
    // Leaves before the cut and before close, so the dialog stays open with what was typed.
    throw ui::Abort();
  }
  CortaItem(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value(), ui_.nedtQtdeCortar->value(), justificativa);
  // Set only after CortaItem has returned; a refusal or an exception leaves it as it was.
  cortou = true;
  close();
}

}  // namespace varno::orderitems
