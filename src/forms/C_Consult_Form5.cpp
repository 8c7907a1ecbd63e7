/*
 * Adds four consultation buttons to the tool bar inherited from TF_Single_Form5 and sorts a grid
 * by rewriting its query's SQL. The constructor places the buttons ahead of B_Sair and gives only
 * B_Localiza a click handler. The sort leaves a marker comment in the statement, by which a later
 * sort finds and replaces the earlier ORDER BY.
 */
#include "forms/C_Consult_Form5.h"

#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobalBase.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/WaitCursor.h"

namespace varno::forms {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_Consult_Form5"));
  // the new buttons go before Sair
  QAction* sair = nullptr;
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Sair) sair = a;
  B_Localiza = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
  b_detalhe = parts::addSpeedButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                    QStringLiteral("Exibir detalhes do item selecionado"));
  b_imprime = parts::addSpeedButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir os dados da consulta"));
  b_grafico = parts::addSpeedButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                    QStringLiteral("Exibir o gráfico da consulta"));
  // Each action goes in directly before Sair, so the four keep the order of this list.
  if (sair) {
    for (QToolButton* b : {B_Localiza, b_detalhe, b_imprime, b_grafico})
      for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == b) {
          ToolBar1->removeAction(a);
          ToolBar1->insertAction(sair, a);
        }
  }
  mostraBotao(b_grafico, false);
  ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
}

void TF_Consult_Form5::mostraBotao(QToolButton* botao, bool visivel) {
  // A tool bar governs its widgets through their actions, so visibility is set on the action, not
  // on the button.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == botao) a->setVisible(visivel);
}

void TF_Consult_Form5::B_LocalizaClick() {
  if (QWidget* w = focusWidget()) {
    setFocus();
    // If the form did not take the focus, the control has to give it up itself.
    if (focusWidget() == w) w->clearFocus();
  }
}

void TF_Consult_Form5::CliqueTitulo(ui::DataGrid* grid, int Column) {
  auto* q = grid ? dynamic_cast<db::Query*>(grid->dataset()) : nullptr;
  db::Field* campo = grid ? grid->columnField(Column) : nullptr;
  if (!q || !campo) return;
  ui::WaitCursor ampulheta;
  const std::string marca = "/* Clausula ORDER BY */";
  db::SqlText& sql = q->sql();
  int ultima = -1;
  for (int i = 0; i < sql.count(); ++i)
    if (sql[i].find(marca) != std::string::npos) ultima = i;
  if (ultima > 0) {
    while (sql.count() > ultima) sql.remove(sql.count() - 1);
  } else {
    sql.add("/* Clausula WHERE */");
  }
  sql.add(marca);
  sql.add("ORDER BY " + AspasDuplas(QString::fromStdString(campo->fieldName())).toStdString());
  q->open();
  grid->setSortMarker(Column, Qt::AscendingOrder);
}

}  // namespace varno::forms
