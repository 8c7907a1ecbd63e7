/*
 * Keeps the list of standard products. The grid shows the rows of LIBERACAO_PRECO_PRODUTO joined
 * to PRODUTO and is read-only; the two buttons change the table with their own SQL statements.
 * Adding takes a product code from a search dialog, and deleting takes the key of the current row.
 * Both then close and reopen Q_ProdutosPadrao, because statements run outside the query do not
 * show in its rows.
 */
#include "approvals/U_LiberacaoPrecoProdutoPadrao.h"

#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "approvals/U_LiberacaoPrecoProduto.h"
#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/Prompts.h"

namespace varno::approvals {

TF_LiberacaoPrecoProdutoPadrao* F_LiberacaoPrecoProdutoPadrao = nullptr;

TF_LiberacaoPrecoProdutoPadrao::TF_LiberacaoPrecoProdutoPadrao(QWidget* parent) : TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_LiberacaoPrecoProdutoPadrao"));
  setWindowTitle(QString::fromUtf8("Produtos Padrão"));
  resize(520, 420);
  B_Adiciona = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Adiciona"), QStringLiteral("&Adiciona"),
                                            QStringLiteral("Adiciona"));
  B_Exclui = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                          QStringLiteral("Exclui"));
  cxGrid1 = new ui::DataGrid(this);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  cxGrid1->setDataSource(&DS_ProdutosPadrao);
  cxGrid1->setReadOnly(true);
  formLayout()->insertWidget(formLayout()->count() - 1, cxGrid1, 1);
  Q_ProdutosPadrao.setName("Q_ProdutosPadrao");
  // TO_NUMBER makes the order numeric, so 9 comes before 10, where a text sort would put 10 first.
  // SEQUENCIAL_PRODUTO is selected for B_ExcluiClick, not for display.
  Q_ProdutosPadrao.sql().setText(
      "SELECT P.CODIGO_PRODUTO \"Produto\", P.DESCRICAO \"Descrição\", P.SEQUENCIAL_PRODUTO\n"
      "FROM VARNO_VEN.LIBERACAO_PRECO_PRODUTO D, VARNO_VEN.PRODUTO P\n"
      "WHERE P.SEQUENCIAL_PRODUTO = D.SEQUENCIAL_PRODUTO\n"
      "ORDER BY TO_NUMBER(SUBSTR(VARNO.SO_NUMERO(P.CODIGO_PRODUTO), 1, 50))");
  DS_ProdutosPadrao.setDataset(&Q_ProdutosPadrao);
  ui::connectGuarded(B_Adiciona, &QToolButton::clicked, this, [this](bool) { B_AdicionaClick(); });
  ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this](bool) { B_ExcluiClick(); });
  onShow = [this] { FormShow(); };
  pesquisa = [this](const QString& caption, const QString& sql, int r, int d, int o) -> db::Value {
    // Uses the shared search dialog when there is one, otherwise a temporary one that the
    // unique_ptr frees on return.
    std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
    forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
    if (!dialogo) {
      propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
      dialogo = propria.get();
    }
    dialogo->setWindowTitle(caption);
    const db::Value v = dialogo->Open(sql, r, d, o, forms::pgWordSearch, QString());
    // The shared dialog outlives this call, so its usual title is put back for the next user.
    dialogo->setWindowTitle(QStringLiteral("Pesquisa"));
    return v;
  };
}

TF_LiberacaoPrecoProdutoPadrao::~TF_LiberacaoPrecoProdutoPadrao() {
  // Destroying a second instance must not clear a pointer that refers to another form.
  if (F_LiberacaoPrecoProdutoPadrao == this) F_LiberacaoPrecoProdutoPadrao = nullptr;
}

void TF_LiberacaoPrecoProdutoPadrao::FormShow() {
  TF_Single_Form5::FormShow();
  Q_ProdutosPadrao.close();
  Q_ProdutosPadrao.open();
  // Hidden, not dropped from the query: the delete still reads the key from this field.
  if (db::Field* f = Q_ProdutosPadrao.findField("SEQUENCIAL_PRODUTO")) f->setVisible(false);
}

void TF_LiberacaoPrecoProdutoPadrao::B_AdicionaClick() {
  const db::Value v = pesquisa(QStringLiteral("Pesquisa Produtos"), SqlProdutosNaoPadrao(), 1, 2, 1);
  if (v.isNull()) return;
  // INSERT ... SELECT turns the chosen code into the product's key and draws a new id; a code that
  // matches no product inserts nothing.
  db::exec(
      "INSERT INTO varno_ven.liberacao_preco_produto(id_liberacao_preco_produto, sequencial_produto)\n"
      "SELECT varno_ven.sq_liberacao_preco_produto.NEXTVAL, P.SEQUENCIAL_PRODUTO FROM VARNO_VEN.PRODUTO P\n"
      "WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
      {{"CODIGO_PRODUTO", v}});
  Q_ProdutosPadrao.close();
  Q_ProdutosPadrao.open();
}

void TF_LiberacaoPrecoProdutoPadrao::B_ExcluiClick() {
  if (!Q_ProdutosPadrao.active() || Q_ProdutosPadrao.isEmpty()) return;
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja excluir registro?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  // The delete goes by product and not by row id, so all rows of that product leave the list. The
  // key is read before the query is closed.
  db::exec("DELETE varno_ven.liberacao_preco_produto WHERE sequencial_produto = :SEQUENCIAL_PRODUTO",
           {{"SEQUENCIAL_PRODUTO", Q_ProdutosPadrao.fieldByName("SEQUENCIAL_PRODUTO").value()}});
  Q_ProdutosPadrao.close();
  Q_ProdutosPadrao.open();
}

}  // namespace varno::approvals
