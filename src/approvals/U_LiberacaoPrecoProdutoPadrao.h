#pragma once
// "Produtos Padrão": the products every batch release grid shows (one list for
// all companies).
#include <functional>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"

class QToolButton;

namespace varno::ui {
class DataGrid;
}

namespace varno::approvals {

// "Produtos Padrão": the products every batch grid shows.
class TF_LiberacaoPrecoProdutoPadrao : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_LiberacaoPrecoProdutoPadrao(QWidget* parent = nullptr);
  ~TF_LiberacaoPrecoProdutoPadrao() override;

  QToolButton* B_Adiciona = nullptr;
  QToolButton* B_Exclui = nullptr;
  ui::DataGrid* cxGrid1 = nullptr;
  db::Query Q_ProdutosPadrao;
  ui::DataSource DS_ProdutosPadrao;

  void FormShow();
  void B_AdicionaClick();
  void B_ExcluiClick();

  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator)>
      pesquisa;
};

extern TF_LiberacaoPrecoProdutoPadrao* F_LiberacaoPrecoProdutoPadrao;

}  // namespace varno::approvals
