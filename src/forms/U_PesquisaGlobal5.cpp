/*
 * Runs a modal lookup over SQL passed as text, with an optional starting order, and confirms by
 * itself when a search leaves a single row. Open builds and opens the query, then sets Tag, which
 * FormShow reads to place the focus. A ROWID column may be part of the SQL: it is hidden from the
 * grid at each opening and taken out of the search columns.
 */
#include "forms/U_PesquisaGlobal5.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace varno::forms {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TF_PesquisaPalavraBase(parent, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                             QStringLiteral("&Localizar"),
                             {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}) {
  setObjectName("F_PesquisaGlobal5");
  B_Localiza = B_Busca;
  B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
  Query.afterOpen = [this](db::Dataset&) { QueryAfterOpen(); };
  onShow = [this] { FormShow(); };
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
  if (db::Field* f = Query.findField("ROWID")) f->setVisible(false);
}

void TF_PesquisaGlobal5::FormShow() {
  // Tag 1 means the word search is on. The old word is selected so that typing replaces it;
  // otherwise the focus goes to the grid, as Panel1 is hidden.
  if (Tag == 1) {
    Word_Search->setFocus();
    Word_Search->selectAll();
  } else {
    DBGrid1->view()->setFocus();
  }
}

db::Value TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const QString& OrderField, const db::ParamValues& Params) {
  struct Fecha {
    db::Query& q;
    ~Fecha() { q.close(); }
  } fecha{Query};
  Query.close();
  QString texto = "SELECT * FROM (\n" + SQL + "\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */";
  if (!OrderField.trimmed().isEmpty()) texto += "\nORDER BY " + AspasDuplas(OrderField.trimmed());
  Query.sql() = texto.toStdString();
  for (const auto& [nome, valor] : Params) Query.paramByName(nome).setValue(valor);
  Query.open();
  GuardaColunas();

  if (Style == pgWordSearch) {
    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
    PreencheColunas();
    // Selected before ROWID is removed, because DefaultField counts that column too. With ROWID,
    // CODIGO, NOME listed, 3 picks NOME, and NOME stays current when the removal moves it to index
    // 1.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    for (int i = 0; i < ComboBox1->count(); ++i)
      if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
        ComboBox1->removeItem(i);
        break;
      }
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
    Tag = 1;
  } else {
    B_Localiza->hide();
    Panel1->hide();
    Pesquisar1->setEnabled(false);
    Tag = 0;
  }

  db::Value resultado;
  if (showModal() == ui::mrOk && Query.active() && !Query.isEmpty()) resultado = CampoResultado(Query, ResultField - 1).value();
  return resultado;
}

// The inner block ends the hourglass before the dialog is confirmed. With no rows found the dialog
// stays open for another search.
void TF_PesquisaGlobal5::B_LocalizaClick() {
  {
    CursorAmpulheta ampulheta;
    ExecutaPesquisaPalavra();
  }
  if (Query.recordCount() == 1)
    B_OK->click();
  else if (Query.recordCount() > 1)
    Query.first();
}

}  // namespace varno::forms
