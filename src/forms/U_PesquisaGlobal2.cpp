/*
 * Runs a modal lookup over SQL passed as text, which Open wraps in an outer SELECT so that word
 * searches can filter any of its columns. Open binds the parameters, opens the query, records its
 * columns and sets up the search controls before the form is shown; the value is read before the
 * query closes again.
 */
#include "forms/U_PesquisaGlobal2.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace varno::forms {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

// DefaultOperator is a position in this list, and the order differs from TF_PesquisaGlobal5: 1 is
// "Contendo" here but "Iniciado" there.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaPalavraBase(parent, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"),
                             QStringLiteral("&Pesquisar"),
                             {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}) {
  setObjectName("F_PesquisaGlobal2");
  B_Pesquisa = B_Busca;
  onShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal2::FormShow() {
  // Open hides Panel1 when there is no word search; isVisibleTo notices that even if the form
  // itself is not on screen yet.
  if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled()) Word_Search->setFocus();
}

db::Value TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const db::ParamValues& Params) {
  struct Fecha {
    db::Query& q;
    ~Fecha() { q.close(); }
  } fecha{Query};
  Query.close();
  // The line break before the closing parenthesis keeps a "--" comment at the end of SQL from
  // swallowing it.
  Query.sql() = ("SELECT * FROM (\n" + SQL + "\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */").toStdString();
  for (const auto& [nome, valor] : Params) Query.paramByName(nome).setValue(valor);
  Query.open();
  GuardaColunas();

  if (Style == pgWordSearch) {
    B_Pesquisa->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
    PreencheColunas();
    // The list must be filled first, or there would be no entry to select.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
  } else {
    B_Pesquisa->hide();
    Panel1->hide();
    Pesquisar1->setEnabled(false);
  }

  db::Value resultado;
  if (showModal() == ui::mrOk && Query.active() && !Query.isEmpty()) resultado = CampoResultado(Query, ResultField - 1).value();
  return resultado;
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
  CursorAmpulheta ampulheta;
  ExecutaPesquisaPalavra();
}

}  // namespace varno::forms
