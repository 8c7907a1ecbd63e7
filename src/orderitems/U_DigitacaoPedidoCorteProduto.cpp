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

TF_DigitacaoPedidoCorteProduto* F_DigitacaoPedidoCorteProduto = nullptr;

namespace {
constexpr int TamanhoJustificativa = 100;
}

TF_DigitacaoPedidoCorteProduto::TF_DigitacaoPedidoCorteProduto(EditorItens& editor, QWidget* parent)
    : forms::TF_Single_Form5(parent), editor_(editor) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoCorteProduto"));
  setWindowTitle(QStringLiteral("Cortar Produto do Pedido"));
  btnCortarProduto = new QToolButton(this);
  btnCortarProduto->setObjectName(QStringLiteral("btnCortarProduto"));
  btnCortarProduto->setText(QStringLiteral("&Cortar Produto"));
  btnCortarProduto->setToolTip(QStringLiteral("Cortar Produto"));
  btnCortarProduto->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->insertWidget(ToolBar1->actions().value(1), btnCortarProduto);
  auto* item = PopupMenu3->addAction(QStringLiteral("Cortar Produto"));
  item->setObjectName(QStringLiteral("CortarProduto1"));

  auto* corpo = new QWidget(this);
  auto* f = new QFormLayout(corpo);
  const auto rotulo = [this](const char* nome) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
  };
  lblProduto = rotulo("lblProduto");
  lblQuantidade = rotulo("lblQuantidade");
  lblValorUnitario = rotulo("lblValorUnitario");
  lblQuantidadeOriginal = rotulo("lblQuantidadeOriginal");
  lblQuantidadeCortada = rotulo("lblQuantidadeCortada");
  lblUnidade = rotulo("lblUnidade");
  f->addRow(QStringLiteral("Produto"), lblProduto);
  f->addRow(QStringLiteral("Quantidade"), lblQuantidade);
  f->addRow(QString::fromUtf8("Valor Unitário"), lblValorUnitario);
  f->addRow(QStringLiteral("Quantidade Original"), lblQuantidadeOriginal);
  f->addRow(QString::fromUtf8("Quantidade Já Cortada"), lblQuantidadeCortada);
  nedtQtdeCortar = new ui::TNumEdit(this);
  nedtQtdeCortar->setObjectName(QStringLiteral("nedtQtdeCortar"));
  nedtQtdeCortar->setAlignment(Qt::AlignRight);
  nedtQtdeCortar->setShowSeparator(true);
  auto* linha = new QHBoxLayout;
  linha->addWidget(nedtQtdeCortar);
  linha->addWidget(lblUnidade);
  f->addRow(QString::fromUtf8("Quantidade à Cortar"), linha);
  mmJustificativa = new QPlainTextEdit(this);
  mmJustificativa->setObjectName(QStringLiteral("mmJustificativa"));
  mmJustificativa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The column holds 100 characters: the memo takes no more.
  QObject::connect(mmJustificativa, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = mmJustificativa->toPlainText();
    if (t.size() > TamanhoJustificativa) {
      mmJustificativa->setPlainText(t.left(TamanhoJustificativa));
      mmJustificativa->moveCursor(QTextCursor::End);
    }
  });
  f->addRow(QStringLiteral("Justificativa"), mmJustificativa);
  formLayout()->addWidget(corpo, 1);
  resize(460, 320);

  ui::connectGuarded(btnCortarProduto, &QToolButton::clicked, this, [this](auto&&...) { btnCortarProdutoClick(); });
  ui::connectGuarded(item, &QAction::triggered, this, [this](bool) { btnCortarProdutoClick(); });
  onShow = [this] { FormShow(); };
  onKeyDown = [this](QWidget*, QKeyEvent* e, bool& handled) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab) &&
        nedtQtdeCortar->value() > 0 && !mmJustificativa->toPlainText().isEmpty()) {
      handled = true;
      ui::guard([this] { btnCortarProdutoClick(); });
    }
  };
}

TF_DigitacaoPedidoCorteProduto::~TF_DigitacaoPedidoCorteProduto() {
  if (F_DigitacaoPedidoCorteProduto == this) F_DigitacaoPedidoCorteProduto = nullptr;
}

void TF_DigitacaoPedidoCorteProduto::FormShow() {
  forms::TF_Single_Form5::FormShow();
  auto& q = editor_.Q_Item_Pedido();
  const auto texto = [&q](const char* campo) { return QString::fromStdString(q.fieldByName(campo).asString()); };
  const QString tipo = texto("TIPO_UNIDADE_MEDIDA");
  const std::string mascara = MascaraCorte(tipo).toStdString();
  const auto numero = [&](const char* campo) {
    return QString::fromStdString(db::formatFloat(mascara, q.fieldByName(campo).asFloat()));
  };
  const QString unidade = q.findField("DESC_UNIDADE") ? texto("DESC_UNIDADE") : tipo;
  lblProduto->setText(texto("CODIGO_PRODUTO") + "  " + (q.findField("NOME") ? texto("NOME") : QString()));
  lblQuantidade->setText(numero("QUANTIDADE") + " " + unidade);
  lblValorUnitario->setText(QString::fromStdString(db::formatFloat("###,##0.0000", q.fieldByName("VALOR_UNITARIO").asFloat())));
  lblQuantidadeOriginal->setText(numero("QUANTIDADE_ORIGINAL") + " " + unidade);
  lblQuantidadeCortada->setText(numero("QUANTIDADE_CORTE") + " " + unidade);
  lblUnidade->setText(unidade);
  nedtQtdeCortar->setDecimals(CasasCorte(tipo));
  nedtQtdeCortar->clear();
}

void TF_DigitacaoPedidoCorteProduto::btnCortarProdutoClick() {
  if (!btnCortarProduto->isEnabled()) return;
  auto& q = editor_.Q_Item_Pedido();
  const QString justificativa = mmJustificativa->toPlainText();
  if (const auto r = VerificaCorte(nedtQtdeCortar->value(), justificativa, q.fieldByName("QUANTIDADE").asFloat(),
                                   q.fieldByName("QUANTIDADE_ORIGINAL").asFloat(),
                                   q.fieldByName("QUANTIDADE_CORTE").asFloat())) {
    ui::mostraRecusa(*r);
    if (r->foco == CampoCorte::Justificativa) mmJustificativa->setFocus();
    throw ui::Abort();
  }
  CortaItem(q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value(), nedtQtdeCortar->value(), justificativa);
  cortou = true;
  close();
}

}  // namespace varno::orderitems
