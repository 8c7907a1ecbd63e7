#pragma once
// Search dialog that returns the chosen row or rows as a list of texts, with an
// optional active/inactive filter and multiple selection through a SEL column.
#include <QStringList>
#include <optional>

#include "forms/U_PesquisaGlobalBase.h"
#include "platform/db/UpdateSql.h"

class QCheckBox;

namespace varno::forms {

struct TParametrosPesquisa {
  QString Sql;
  int ResultField = 1;
  int DefaultField = 2;
  int DefaultOperator = 3;
  QString nomeCampoAtivo;  // the active-flag column (1 active, 0 inactive)
  pgStyle Style = pgWordSearch;
  bool utilizaMultiplasSelecao = false;  // Sql's first column is then SEL (0/1)
};

class TF_PesquisaGlobal5Report : public TF_PesquisaPalavraBase {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

  TParametrosPesquisa parametrosPesquisa;

  QPushButton* B_Localiza;
  QFrame* pnlAtivo;
  QCheckBox* chkAtivos;
  QCheckBox* chkInativos;
  QFrame* pnlMultiplasSelecao;
  QPushButton* b_SelecionarTodos;
  QPushButton* b_DesmarcarTodos;
  QPushButton* b_InverterSelecao;
  ui::DataGrid* cxGrid1;  // the dialog's grid
  db::UpdateSql UPD_Query;  // empty: marking rows never writes

  // The result column of the chosen row (or of the marked rows, with multiple
  // selection) as texts; nothing when the user cancels or an error occurs.
  // parametrosPesquisa is back at its defaults afterwards.
  std::optional<QStringList> Open();

  void B_LocalizaClick();
  void FormShow();
  void SelecionaTodos(int modo);  // 1 all, 0 none, -1 invert
  void cxGrid1DblClick();

  // Columns of the grid: the check column (multiple selection) and up to nine data columns.
  static constexpr int kColunasDados = 9;

 protected:
  void Pesquisa() override { B_LocalizaClick(); }

 private:
  void MontaQuery();
  void MontaColunas();
  void MarcaLinha(double valor);
  bool ativoVisivel_ = false;
  QString campoAtivo_;  // the active-flag field as the query names it
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

}  // namespace varno::forms
