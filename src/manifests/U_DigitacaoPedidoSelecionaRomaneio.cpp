/*
 * Lets the user type or look up a manifest number, checks it and hands it to the form in destino.
 * The opener sets vFiltroDigitacaoPedido and destino before showing the dialog, and afterwards
 * reads cancela or the modal result. Search and confirmation share one query builder, so a typed
 * number has to meet the same conditions as a picked one. Nothing is written to the database here.
 */
#include "manifests/U_DigitacaoPedidoSelecionaRomaneio.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "forms/U_PesquisaGlobal.h"
#include "manifests/U_AdicionaPedidoRomaneio.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

TF_DigitacaoPedidoSelecionaRomaneio* F_DigitacaoPedidoSelecionaRomaneio = nullptr;

TF_DigitacaoPedidoSelecionaRomaneio::TF_DigitacaoPedidoSelecionaRomaneio(QWidget* parent)
    : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoSelecionaRomaneio"));
  setWindowTitle(QStringLiteral("Selecione o Romaneio"));
  B_Sair->setText(QStringLiteral("&Ok"));
  auto* corpo = new QWidget(this);
  auto* lay = new QHBoxLayout(corpo);
  lay->addWidget(new QLabel(QStringLiteral("Romaneio"), corpo));
  NumEdit1 = new ui::TNumEdit(corpo);
  NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
  NumEdit1->setDecimals(0);
  NumEdit1->setShowSeparator(true);
  lay->addWidget(NumEdit1);
  B_Pesquisa = new QPushButton(QStringLiteral("..."), corpo);
  B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  lay->addWidget(B_Pesquisa);
  B_Cancel = new QPushButton(QStringLiteral("&Cancel"), corpo);
  B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
  lay->addWidget(B_Cancel);
  formLayout()->addWidget(corpo);
  // "&Ok" is the inherited exit button: it confirms instead of closing
  disconnect(B_Sair, &QToolButton::clicked, this, nullptr);
  // Connected after the disconnect above, which removes the existing links from this signal to the
  // form and would also remove one made earlier.
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_OkClick(); });
  ui::connectGuarded(B_Pesquisa, &QPushButton::clicked, this, [this](auto&&...) { B_PesquisaClick(); });
  ui::connectGuarded(B_Cancel, &QPushButton::clicked, this, [this](auto&&...) { B_CancelClick(); });
  // Escape takes the Cancel path, so cancela and the modal result are set just as with the button.
  onEscape = [this] { B_CancelClick(); };
}

// Any filter other than "R" is treated as the team variant. Both variants end inside an open
// WHERE, which lets the shared conditions be appended with AND.
std::string TF_DigitacaoPedidoSelecionaRomaneio::SqlRomaneios(const QString& filtro, bool numero) {
  std::string s;
  // The region is the manifest's own, so a manifest without orders can be found. It qualifies when
  // its USUARIO_VISTO is registered for that region.
  if (filtro == QLatin1String("R")) {
    s = "SELECT DISTINCT R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA) \"Data\", RV.DESCRICAO \"Região de "
        "Venda\"\n"
        "  FROM VARNO_VEN.ROMANEIO R, VARNO_FIN.REGIAO_USUARIO RU, VARNO_FIN.REGIAO_VENDA RV\n"
        " WHERE RU.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA\n"
        "   AND R.USUARIO_VISTO = RU.USERNAME\n"
        "   AND RV.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA\n";
  } else {
    // Teams are reached through the orders, so an empty manifest is not found. DISTINCT folds
    // orders of one team into a single row, but a manifest with orders from two teams can appear
    // twice, once per team description.
    s = "SELECT /*PRG# 0274*/ DISTINCT R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA) \"Data\", EV.DESCRICAO "
        "\"Equipe de Venda\"\n"
        "  FROM VARNO_VEN.ROMANEIO R, VARNO_VEN.PEDIDO P, VARNO_VEN.EQUIPE_VENDA EV, VARNO_VEN.EQUIPE_VENDA_USUARIO EVU\n"
        " WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "   AND EV.ID_EQUIPE_VENDA = P.ID_EQUIPE_VENDA\n"
        "   AND EVU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA\n"
        "   AND EVU.USERNAME = R.USUARIO_VISTO\n";
  }
  // TRUNC on both sides compares whole days, so a manifest dated exactly 90 days ago still counts.
  // One that already has a NUMERO_LACRE is excluded.
  s += "   AND TRUNC(R.DATA) >= TRUNC(SYSDATE) - 90\n"
       "   AND R.NUMERO_LACRE IS NULL\n";
  if (numero) s += "   AND R.SEQUENCIAL_ROMANEIO = :ROMANEIO\n";
  return s;
}

void TF_DigitacaoPedidoSelecionaRomaneio::B_PesquisaClick() {
  std::unique_ptr<forms::TF_PesquisaGlobal> busca(new forms::TF_PesquisaGlobal(this));
  busca->Query.sql().setText(SqlRomaneios(vFiltroDigitacaoPedido, false));
  busca->ResultField = 1;
  busca->WordSearch = false;
  const db::Value v = busca->Open();
  // A null result leaves whatever number was already typed in the box.
  if (!v.isNull()) NumEdit1->setValue(v.asFloat());
}

void TF_DigitacaoPedidoSelecionaRomaneio::B_OkClick() {
  const double numero = NumEdit1->value();
  // A number that exists but is too old or has a NUMERO_LACRE gives no row either, and gets the
  // same "not found" message.
  const bool achou = db::withQuery([&](db::Query& q) {
    q.sql().setText(SqlRomaneios(vFiltroDigitacaoPedido, true));
    q.paramByName("ROMANEIO").setAsFloat(numero);
    q.open();
    return !q.isEmpty();
  });
  // Returning here keeps the dialog open for another number, with destino untouched.
  if (!achou) {
    ui::prompts().message(ui::MsgKind::Information, QString::fromUtf8("Atenção! Romaneio não encontrado."));
    return;
  }
  if (destino) {
    // Going through an integer keeps all digits: QString::number on the double 1234567 would give
    // "1.23457e+06".
    destino->sequencial_romaneio = QString::number(static_cast<long long>(numero));
    destino->existe_romaneio = true;
  }
  // cancela starts at 1, so closing a new dialog by other means reads as cancelled.
  cancela = 0;
  setModalResult(ui::mrOk);
  close();
}

void TF_DigitacaoPedidoSelecionaRomaneio::B_CancelClick() {
  cancela = 1;
  setModalResult(ui::mrCancel);
  close();
}

}  // namespace varno::manifests
