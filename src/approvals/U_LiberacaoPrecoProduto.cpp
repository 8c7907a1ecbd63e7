/*
 * Runs an editable sheet of released prices for one choice of company, client, agent, price table,
 * payment term and period. The header fields turn what is typed into the v_ keys, one exit handler
 * leading to the next, and an accepted term ends that chain by reading the sheet again. Opening
 * binds the keys, then wires the fields that complete or re-price a line. Posting a line runs the
 * checks and writes and commits it through Q_Atualiza, since the dataset's own update statements
 * do nothing. Keys must therefore be settled before an open, and a pending line posted before a
 * close.
 */
#include "approvals/U_LiberacaoPrecoProduto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "approvals/U_LiberacaoPreco.h"
#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_LiberacaoPrecoProdutoPadrao.h"
#include "common/RotinasBanco.h"
#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"

namespace varno::approvals {

// Global handle to the form. The constructor does not assign it, so it stays null until the code
// that creates the form sets it; the destructor clears it.
TF_LiberacaoPrecoProduto* F_LiberacaoPrecoProduto = nullptr;

namespace {

const QString kCondicaoInvalida =
    QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !");

// A release of the grid's choice (the grid's own parameters).
const char* kEscolha =
    "LP.CODIGO_EMPRESA = :empresa AND LP.CODIGO_REPRESENTANTE = :representante\n"
    "   AND LP.CODIGO_CLIENTE = :cliente AND LP.SEQUENCIAL_TABELA_PRECO = :tabela_preco\n"
    "   AND NVL(LP.SEQUENCIAL_CONDICAO_PAGAMENTO, 0) = :condicao_pagamento\n"
    "   AND :data_vencimento BETWEEN LP.DATA_VENCIMENTO AND NVL(LP.DATA_VENCIMENTO_FINAL, LP.DATA_VENCIMENTO)\n"
    "   AND :data_vencimento_final BETWEEN LP.DATA_VENCIMENTO AND NVL(LP.DATA_VENCIMENTO_FINAL, LP.DATA_VENCIMENTO)\n";

// Writes a numeric key as plain digits with no decimals, so 1234.0 becomes "1234". The result is
// spliced into search SQL and put into edit boxes, where a decimal part or a thousands separator
// would change the SQL or the code being looked up.
std::string chave(double v) { return db::formatFloat("0", v); }

// Default for the pesquisa hook. It borrows the shared search dialog when one exists; otherwise it
// builds a temporary one, which the unique_ptr destroys on return. The answer is held in v so that
// the title can be restored first.
db::Value pesquisaPadrao(QWidget* dono, const QString& caption, const QString& sql, int result, int def, int op) {
  std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
  forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
  if (!dialogo) {
    propria = std::make_unique<forms::TF_PesquisaGlobal5>(dono);
    dialogo = propria.get();
  }
  dialogo->setWindowTitle(caption);
  const db::Value v = dialogo->Open(sql, result, def, op, forms::pgWordSearch, QString());
  // The shared dialog outlives this call, so its caption goes back to the neutral one; without
  // this the next search that sets no title of its own would show the previous caption.
  dialogo->setWindowTitle(QStringLiteral("Pesquisa"));
  return v;
}

}  // namespace

// Products offered by the sheet's product search. Those listed in LIBERACAO_PRECO_PRODUTO are left
// out because the sheet already shows a line for them, with or without a release.
QString SqlProdutosNaoPadrao() {
  return QString::fromUtf8(
      "SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\" FROM VARNO_VEN.PRODUTO P "
      "WHERE NOT EXISTS (SELECT 1 FROM VARNO_VEN.LIBERACAO_PRECO_PRODUTO D "
      "WHERE D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)");
}

// Joins three sets of lines: standard products that have a release for the choice, standard
// products that have none (table price from PRECO_MINIMO, released price 0), and other products
// that have a release. Standard means having a row in LIBERACAO_PRECO_PRODUTO. PADRAO is 1 in the
// first two and 0 in the third, and the delete button depends on it. VENDA_LIBERADA is part of the
// grouping, so a product whose matching releases differ in it gets two lines.
const char* SqlProdutosLiberacao() {
  // kEscolha requires the release's period to contain both dates of the sheet. With a sheet of day
  // 10 to 15, a release of 1 to 31 matches, while one of 12 to 31 does not, because 10 falls
  // before 12. A release with no final date counts as a single day. A null payment term is
  // compared as 0, which is how the form holds "no term".
  static const std::string sql = std::string(
      "SELECT /*PRG #6575*/ X.* FROM (\n"
      "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, MAX(LP.PESO_MINIMO_LIBERACAO) PESO_MINIMO_LIBERACAO,\n"
      "       MIN(LP.PRECO_ANTERIOR) PRECO_ANTERIOR, MIN(LP.PRECO_LIBERADO) PRECO_LIBERADO,\n"
      "       NVL(LP.VENDA_LIBERADA, 0) VENDA_LIBERADA, MAX(LP.ALTERA_COMISSAO) ALTERA_COMISSAO,\n"
      "       MAX(LP.COMISSAO) COMISSAO, 1 PADRAO\n"
      "  FROM VARNO_VEN.PRODUTO P, VARNO_VEN.LIBERACAO_PRECO LP\n"
      " WHERE LP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
      "   AND EXISTS (SELECT 1 FROM VARNO_VEN.LIBERACAO_PRECO_PRODUTO D WHERE D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)\n"
      "   AND ") + kEscolha +
      " GROUP BY P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, LP.SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
      "          NVL(LP.VENDA_LIBERADA, 0)\n"
      "UNION ALL\n"
      "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, 0 PESO_MINIMO_LIBERACAO,\n"
      "       VARNO_VEN.PKG_TABELA_PRECO.PRECO_MINIMO(:tabela_preco, P.SEQUENCIAL_PRODUTO, :empresa, :cliente,\n"
      "         :condicao_pagamento, :data_vencimento, P.SEQUENCIAL_LINHA,\n"
      "         (SELECT C.SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :cliente),\n"
      "         :representante) PRECO_ANTERIOR,\n"
      "       0 PRECO_LIBERADO, 0 VENDA_LIBERADA, 0 ALTERA_COMISSAO, 0 COMISSAO, 1 PADRAO\n"
      "  FROM VARNO_VEN.PRODUTO P\n"
      " WHERE EXISTS (SELECT 1 FROM VARNO_VEN.LIBERACAO_PRECO_PRODUTO D WHERE D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)\n"
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.LIBERACAO_PRECO LP WHERE LP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
      "   AND " + kEscolha + ")\n"
      "UNION ALL\n"
      "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, MAX(LP.PESO_MINIMO_LIBERACAO) PESO_MINIMO_LIBERACAO,\n"
      "       MIN(LP.PRECO_ANTERIOR) PRECO_ANTERIOR, MIN(LP.PRECO_LIBERADO) PRECO_LIBERADO,\n"
      "       NVL(LP.VENDA_LIBERADA, 0) VENDA_LIBERADA, MAX(LP.ALTERA_COMISSAO) ALTERA_COMISSAO,\n"
      "       MAX(LP.COMISSAO) COMISSAO, 0 PADRAO\n"
      "  FROM VARNO_VEN.PRODUTO P, VARNO_VEN.LIBERACAO_PRECO LP\n"
      " WHERE LP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.LIBERACAO_PRECO_PRODUTO D WHERE D.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)\n"
      "   AND " + kEscolha +
      " GROUP BY P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, LP.SEQUENCIAL_CONDICAO_PAGAMENTO,\n"
      "          NVL(LP.VENDA_LIBERADA, 0)\n"
      ") X\n"
      "ORDER BY TO_NUMBER(SUBSTR(VARNO.SO_NUMERO(X.CODIGO_PRODUTO), 1, 50))";
  // The pointer stays valid because the string is static: it is built on the first call and lives
  // until the program ends. Making it a plain local would hand out freed memory.
  return sql.c_str();
}

namespace {
// The period's release of a line of the sheet (the WHERE of its read and of its update).
const std::string kReleaseDoPeriodo =
    "     WHERE CODIGO_EMPRESA = :codigo_empresa AND CODIGO_CLIENTE = :codigo_cliente\n"
    "       AND CODIGO_REPRESENTANTE = :codigo_representante AND SEQUENCIAL_TABELA_PRECO = :sequencial_tabela_preco\n"
    "       AND NVL(SEQUENCIAL_CONDICAO_PAGAMENTO, 0) = :sequencial_condicao_pagamento\n"
    "       AND SEQUENCIAL_PRODUTO = :sequencial_produto\n"
    "       AND :data_vencimento BETWEEN DATA_VENCIMENTO AND NVL(DATA_VENCIMENTO_FINAL, DATA_VENCIMENTO)\n"
    "       AND :data_vencimento_final BETWEEN DATA_VENCIMENTO AND NVL(DATA_VENCIMENTO_FINAL, DATA_VENCIMENTO);\n";
}  // namespace

// Builds the header, grid, queries and signal wiring in code, but opens no query; data is first
// read in FormShow. The dataset events and button handlers capture this, so the queries and
// widgets they touch must remain members of the form.
TF_LiberacaoPrecoProduto::TF_LiberacaoPrecoProduto(QWidget* parent) : TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_LiberacaoPrecoProduto"));
  setWindowTitle(QString::fromUtf8("Planilha de Liberação"));
  resize(900, 560);

  auto* cab = new QWidget(this);
  auto* g = new QGridLayout(cab);
  auto add = [&](int row, const QString& rotulo, QWidget* w, QToolButton* b, QLabel* l) {
    g->addWidget(new QLabel(rotulo, cab), row, 0);
    g->addWidget(w, row, 1);
    if (b) g->addWidget(b, row, 2);
    if (l) g->addWidget(l, row, 3);
  };
  auto busca = [&](const char* nome, const QString& hint) {
    auto* b = new QToolButton(cab);
    b->setObjectName(QString::fromUtf8(nome));
    b->setToolTip(hint);
    b->setText(QStringLiteral("..."));
    return b;
  };
  auto rotulo = [&](const char* nome) {
    auto* l = new QLabel(cab);
    l->setObjectName(QString::fromUtf8(nome));
    return l;
  };
  dblEmpresa = new QComboBox(cab);
  dblEmpresa->setObjectName(QStringLiteral("dblEmpresa"));
  NumEdit2 = new ui::TNumEdit(cab);
  NumEdit2->setObjectName(QStringLiteral("NumEdit2"));
  NumEdit2->setDecimals(0);
  NumEdit1 = new ui::TNumEdit(cab);
  NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
  NumEdit1->setDecimals(0);
  NumEdit3 = new QLineEdit(cab);
  NumEdit3->setObjectName(QStringLiteral("NumEdit3"));
  NumEdit4 = new QLineEdit(cab);
  NumEdit4->setObjectName(QStringLiteral("NumEdit4"));
  SpeedButton8 = busca("SpeedButton8", QStringLiteral("Pesquisa Clientes"));
  SpeedButton2 = busca("SpeedButton2", QStringLiteral("Pesquisa Representantes"));
  SpeedButton3 = busca("SpeedButton3", QString::fromUtf8("Pesquisa Tabela de Preços"));
  SpeedButton4 = busca("SpeedButton4", QString::fromUtf8("Pesquisa Condições de Pagamento"));
  Label5 = rotulo("Label5");
  Label2 = rotulo("Label2");
  Label6 = rotulo("Label6");
  Label9 = rotulo("Label9");
  CheckBox1 = new QCheckBox(QStringLiteral("Rede"), cab);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  OstrelDateTimeEdit1 = new QDateEdit(cab);
  OstrelDateTimeEdit1->setObjectName(QStringLiteral("OstrelDateTimeEdit1"));
  OstrelDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  OstrelDateTimeEdit2 = new QDateEdit(cab);
  OstrelDateTimeEdit2->setObjectName(QStringLiteral("OstrelDateTimeEdit2"));
  OstrelDateTimeEdit2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  add(0, QStringLiteral("Empresa"), dblEmpresa, nullptr, nullptr);
  add(1, QStringLiteral("Cliente"), NumEdit2, SpeedButton8, Label5);
  add(2, QStringLiteral("Representante"), NumEdit1, SpeedButton2, Label2);
  add(3, QString::fromUtf8("Tabela de Preço"), NumEdit3, SpeedButton3, Label6);
  add(4, QString::fromUtf8("Condição"), NumEdit4, SpeedButton4, Label9);
  g->addWidget(CheckBox1, 5, 1);
  add(6, QStringLiteral("Data"), OstrelDateTimeEdit1, nullptr, nullptr);
  g->addWidget(OstrelDateTimeEdit2, 6, 2);
  // Inserting at count() - 1 places the widget just above the last item of the base form's layout.
  // The header, the grid and the hint label are all inserted this way, so they appear in the order
  // of these calls and the base's last item stays at the bottom.
  formLayout()->insertWidget(formLayout()->count() - 1, cab);

  b_execute = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("b_execute"), QStringLiteral("Execute"),
                                           QStringLiteral("Execute"));
  b_produtos = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("b_produtos"), QString::fromUtf8("&Produtos Padrão"),
                                            QString::fromUtf8("Produtos Padrão"));
  B_Adiciona = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Adiciona"), QStringLiteral("&Incluir"),
                                            QStringLiteral("Incluir"));
  B_Exclui = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Excluir"),
                                          QStringLiteral("Excluir"));

  cxGrid3 = new ui::DataGrid(this);
  cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
  cxGrid3->setDataSource(&DS_Produtos);
  auto coluna = [&](const char* campo, const QString& titulo, bool ro, bool check = false) {
    ui::GridColumn c;
    c.fieldName = QString::fromUtf8(campo);
    c.title = titulo;
    c.readOnly = ro;
    c.checkBox = check;
    cxGrid3->addColumn(c);
  };
  coluna("CODIGO_PRODUTO", QString::fromUtf8("Código"), false);
  coluna("DESCRICAO", QString::fromUtf8("Descrição"), true);
  coluna("PESO_MINIMO_LIBERACAO", QString::fromUtf8("Peso Mínimo"), false);
  coluna("PRECO_ANTERIOR", QString::fromUtf8("Preço Tabela"), true);
  coluna("PRECO_LIBERADO", QString::fromUtf8("Preço Liberado"), false);
  coluna("VENDA_LIBERADA", QString::fromUtf8("Forçar Venda Liberada"), false, true);
  coluna("ALTERA_COMISSAO", QStringLiteral(" "), false, true);
  coluna("COMISSAO", QString::fromUtf8("Comissão"), false);
  cxGrid3->setNewItemRowText(QStringLiteral("Clique aqui para incluir um novo registro"));
  // The grid's new-item row goes through the same routine as the Incluir button and respects its
  // enabled state, so a line cannot be started here before client, agent and table are chosen.
  cxGrid3->onNewItemRow = [this] {
    if (B_Adiciona->isEnabled()) B_AdicionaClick();
  };
  formLayout()->insertWidget(formLayout()->count() - 1, cxGrid3, 1);
  LabelDica = new QLabel(this);
  LabelDica->setObjectName(QStringLiteral("LabelDica"));
  formLayout()->insertWidget(formLayout()->count() - 1, LabelDica);

  Q_Produtos.setName("Q_Produtos");
  Q_Produtos.sql().setText(SqlProdutosLiberacao());
  // The sheet comes from a grouped UNION, so a line does not stand for one table row that could be
  // updated directly. Cached updates make it editable, and these statements are bare SQL comments
  // so that the update object writes nothing. The real write happens in Q_ProdutosBeforePost,
  // before the line counts as posted.
  Upd_Produtos.modifySql().setText("/* nada */");
  Upd_Produtos.insertSql().setText("/* nada */");
  Upd_Produtos.deleteSql().setText("/* nada */");
  Q_Produtos.setUpdateObject(&Upd_Produtos);
  Q_Produtos.setCachedUpdates(true);
  DS_Produtos.setDataset(&Q_Produtos);
  // The events depend on this order: beforeOpen binds the keys and refreshes the company
  // parameters, and afterOpen uses those parameters to decide whether the weight column can be
  // edited.
  Q_Produtos.beforeOpen = [this](db::Dataset& d) { Q_ProdutosBeforeOpen(d); };
  Q_Produtos.afterOpen = [this](db::Dataset& d) { Q_ProdutosAfterOpen(d); };
  Q_Produtos.afterScroll = [this](db::Dataset& d) { Q_ProdutosAfterScroll(d); };
  Q_Produtos.afterInsert = [this](db::Dataset& d) { Q_ProdutosAfterInsert(d); };
  Q_Produtos.beforePost = [this](db::Dataset& d) { Q_ProdutosBeforePost(d); };
  // A line written is what the sheet now shows as stored.
  Q_Produtos.afterPost = [](db::Dataset& d) { d.commitUpdates(); };

  QEmpresa.setName("QEmpresa");
  // Offers the companies the user has permission for, plus a "<Todas>" entry with code 0. The '09'
  // mask pads the code and keeps a blank for the sign, so company 1 reads "( 01) name" and sorting
  // by the text follows the padded code.
  QEmpresa.sql().setText(
      "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM (\n"
      "SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM DUAL\n"
      "UNION ALL\n"
      "SELECT CODIGO_EMPRESA, '('||to_char(codigo_empresa,'09')||') '||razao_social RAZAO_SOCIAL\n"
      "FROM VARNO_FIS.EMPRESA WHERE VARNO.PERMISSAO_EMPRESA(codigo_empresa) = 1) E\n"
      "ORDER BY 2");
  Q_Entidade.setName("Q_Entidade");
  Q_Entidade.sql().setText(
      "SELECT ID_ENTIDADE, FANTASIA FROM VARNO_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE");
  Q_Parametros.setName("Q_Parametros");
  Q_Parametros.sql().setText(
      "SELECT LIBERAR_PRECO_ACORDO_QTDE_NEG FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
  Q_PermissaoUsuario.setName("Q_PermissaoUsuario");
  // USER is the database session's login, so the permission found is that of the employee whose
  // USERNAME equals it. No matching row is treated as no permission when a line is saved.
  Q_PermissaoUsuario.sql().setText(
      "SELECT PERMITE_PREC_FORA_FX_LIBERACAO FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)");
  // Saves one line as a single PL/SQL block, so the lock, the price check, the update or insert
  // and the commit travel in one call. A released price of 0 skips the whole body: such a line
  // stores nothing, and a stored release is not removed by typing 0.
  Q_Atualiza.setName("Q_Atualiza");
  // Locking the client's row comes first because a release that does not exist yet offers no row
  // to lock; without it two desks could both find nothing and both insert. kReleaseDoPeriodo
  // carries its own semicolon and closes both the SELECT and the UPDATE, so nothing may follow it
  // within either statement. If the UPDATE finds no row, SQL%NOTFOUND leads to the INSERT, which
  // stores term 0 as NULL, matching the NVL in the reads. When :rede is 1 the minimum weight is
  // stored as NULL.
  Q_Atualiza.sql().setText(
      std::string("DECLARE\n"
      "  V_CLIENTE NUMBER;\n"
      "  V_PRECO NUMBER;\n"
      "BEGIN\n"
      "  IF :preco_liberado <> 0 THEN\n"
      "    SELECT CODIGO_CLIENTE INTO V_CLIENTE FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = :codigo_cliente FOR UPDATE;\n"
      "    SELECT MAX(PRECO_LIBERADO) INTO V_PRECO FROM VARNO_VEN.LIBERACAO_PRECO\n") +
      kReleaseDoPeriodo +
      "    IF NVL(V_PRECO, 0) <> NVL(:preco_visto, 0) THEN\n"
      "      RAISE_APPLICATION_ERROR(-20120, 'O Preço Liberado do produto ' || :codigo_produto ||\n"
      "        ' foi alterado por outro usuário. Atualize a lista e verifique!');\n"
      "    END IF;\n"
      "    UPDATE VARNO_VEN.LIBERACAO_PRECO\n"
      "       SET PRECO_ANTERIOR = :preco_anterior, PRECO_LIBERADO = :preco_liberado,\n"
      "           PESO_MINIMO_LIBERACAO = DECODE(:rede, 1, NULL, :peso_minimo_liberacao),\n"
      "           DATA_VENCIMENTO = :data_vencimento, DATA_VENCIMENTO_FINAL = :data_vencimento_final,\n"
      "           COMISSAO = :comissao, ALTERA_COMISSAO = :altera_comissao, REDE = :rede,\n"
      "           VENDA_LIBERADA = :venda_liberada, LIBERADO_PRECO_FORA_ALCADA = :liberado_preco_fora_alcada\n" +
      kReleaseDoPeriodo +
      "    IF SQL%NOTFOUND THEN\n"
      "      INSERT INTO VARNO_VEN.LIBERACAO_PRECO (ID_LIBERACAO_PRECO, CODIGO_CLIENTE, CODIGO_EMPRESA,\n"
      "        CODIGO_REPRESENTANTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_PRODUTO,\n"
      "        PRECO_ANTERIOR, PRECO_LIBERADO, PESO_MINIMO_LIBERACAO, DATA_VENCIMENTO, DATA_VENCIMENTO_FINAL,\n"
      "        COMISSAO, ALTERA_COMISSAO, REDE, VENDA_LIBERADA, LIBERADO_PRECO_FORA_ALCADA)\n"
      "      VALUES (:id_liberacao_preco, :codigo_cliente, :codigo_empresa, :codigo_representante,\n"
      "        :sequencial_tabela_preco, DECODE(:sequencial_condicao_pagamento, 0, NULL, :sequencial_condicao_pagamento),\n"
      "        :sequencial_produto, :preco_anterior, :preco_liberado, DECODE(:rede, 1, NULL, :peso_minimo_liberacao),\n"
      "        :data_vencimento, :data_vencimento_final, :comissao, :altera_comissao, :rede, :venda_liberada,\n"
      "        :liberado_preco_fora_alcada);\n"
      "    END IF;\n"
      "  END IF;\n"
      "  COMMIT;\n"
      "END;");

  ui::connectGuarded(b_execute, &QToolButton::clicked, this, [this](bool) { b_executeClick(); });
  ui::connectGuarded(b_produtos, &QToolButton::clicked, this, [this](bool) { b_produtosClick(); });
  ui::connectGuarded(B_Adiciona, &QToolButton::clicked, this, [this](bool) { B_AdicionaClick(); });
  ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this](bool) { B_ExcluiClick(); });
  ui::connectGuarded(CheckBox1, &QCheckBox::clicked, this, [this](bool) { CheckBox1Click(); });
  // The activated signal comes from a user's choice and not from code, so filling the combo and
  // selecting the default company in FormShow do not trigger extra reads.
  ui::connectGuarded(dblEmpresa, QOverload<int>::of(&QComboBox::activated), this, [this](int) { b_executeClick(); });
  ui::connectGuarded(NumEdit1, &QLineEdit::editingFinished, this, [this] { NumEdit1Exit(); });
  ui::connectGuarded(NumEdit2, &QLineEdit::editingFinished, this, [this] { NumEdit2Exit(); });
  ui::connectGuarded(NumEdit3, &QLineEdit::editingFinished, this, [this] { NumEdit3Exit(); });
  ui::connectGuarded(NumEdit4, &QLineEdit::editingFinished, this, [this] { NumEdit4Exit(); });
  ui::connectGuarded(OstrelDateTimeEdit2, &QDateEdit::editingFinished, this, [this] { b_executeClick(); });
  // Creates a keyboard action. addAction is what makes the shortcut live, as the action sits in no
  // menu or toolbar here. The actions are separate from the buttons and stay enabled, which is why
  // Incluir1 and Excluir1 test the button's state themselves.
  auto acao = [this](const char* nome, const QString& texto, const QKeySequence& tecla, std::function<void()> f) {
    auto* a = new QAction(texto, this);
    a->setObjectName(QString::fromUtf8(nome));
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    ui::connectGuarded(a, &QAction::triggered, this, [f](bool) { f(); });
    return a;
  };
  ui::connectGuarded(SpeedButton8, &QToolButton::clicked, this, [this](bool) {
    NumEdit2->setFocus();
    const db::Value v = pesquisa(
        QStringLiteral("Pesquisa Clientes"),
        QString::fromUtf8("SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", "
                          "E.RAZAO_SOCIAL \"Razão Social\", E.CGC \"CNPJ\" "
                          "FROM VARNO_FIN.CLIENTE C, VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE_REPRESENTANTE CR "
                          "WHERE E.ID_ENTIDADE = C.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE "
                          "AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL ORDER BY 2"),
        1, 2, 3);
    if (v.isNull()) return;
    // Filling the box from code does not stand in for leaving it, so the exit handler is called
    // directly to resolve the client and fill in the agent, table and term that follow from it.
    // The other header searches do the same.
    NumEdit2->setValue(v.asFloat());
    NumEdit2Exit();
  });
  ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this](bool) {
    NumEdit1->setFocus();
    // Lists the live agents of the client already resolved. The hook takes finished SQL text with
    // no parameters, so the key is written into the statement as digits.
    const db::Value v = pesquisa(
        QStringLiteral("Pesquisa Representantes"),
        QString::fromUtf8("SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", "
                          "E.RAZAO_SOCIAL \"Razão Social\", E.CGC \"CNPJ\" "
                          "FROM VARNO_FIN.REPRESENTANTE R, VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE_REPRESENTANTE CR "
                          "WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE "
                          "AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL AND CR.CODIGO_CLIENTE = ") +
            QString::fromStdString(chave(v_codigo_cliente)) + QStringLiteral(" ORDER BY 2"),
        1, 2, 3);
    if (v.isNull()) return;
    NumEdit1->setValue(v.asFloat());
    NumEdit1Exit();
  });
  ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) {
    NumEdit3->setFocus();
    // Limits the tables to those of the current agent that are not cancelled. The DECODE lets
    // company 0 match any company: with 0 the column is compared with itself, with 3 it must equal
    // 3.
    const db::Value v = pesquisa(
        QString::fromUtf8("Pesquisa Tabela de Preços"),
        QString::fromUtf8("SELECT T.NUMERO_TABELA \"Número Tabela\", T.DESCRICAO \"Descrição\" "
                          "FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR "
                          "WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND T.CANCELADO <> 1 "
                          "AND TR.CODIGO_REPRESENTANTE = ") +
            QString::fromStdString(chave(v_codigo_representante)) +
            QStringLiteral(" AND T.CODIGO_EMPRESA = DECODE(") + QString::fromStdString(chave(EmpresaCombo())) +
            QStringLiteral(", 0, T.CODIGO_EMPRESA, ") + QString::fromStdString(chave(EmpresaCombo())) +
            QStringLiteral(")"),
        1, 1, 3);
    if (v.isNull()) return;
    NumEdit3->setText(QString::fromStdString(chave(v.asFloat())));
    NumEdit3Exit();
  });
  ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) {
    NumEdit4->setFocus();
    // SqlCondicoesValidas returns a statement with two named parameters. The search hook cannot
    // bind them, so both names are replaced with the current keys before the text is passed on.
    QString sql = SqlCondicoesValidas(false);
    sql.replace(QStringLiteral(":CODIGO_CLIENTE"), QString::fromStdString(chave(v_codigo_cliente)));
    sql.replace(QStringLiteral(":SEQUENCIAL_TABELA_PRECO"), QString::fromStdString(chave(v_sequencial_tabela_preco)));
    const db::Value v = pesquisa(QString::fromUtf8("Pesquisa Condições de Pagamento"), sql, 2, 1, 3);
    if (v.isNull()) return;
    NumEdit4->setText(QString::fromStdString(chave(v.asFloat())));
    NumEdit4Exit();
  });
  acao("Execute1", QStringLiteral("Execute"), QKeySequence(Qt::Key_F9), [this] { b_executeClick(); });
  acao("Incluir1", QStringLiteral("&Incluir"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
    if (B_Adiciona->isEnabled()) B_AdicionaClick();
  });
  acao("Excluir1", QStringLiteral("&Excluir"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
    if (B_Exclui->isEnabled()) B_ExcluiClick();
  });
  acao("ProdutosPadrao1", QString::fromUtf8("&Produtos Padrão"), QKeySequence(), [this] { b_produtosClick(); });
  ui::connectGuarded(cxGrid3, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { SpeedButton8->click(); });
  onShow = [this] { FormShow(); };
  onKeyDown = [this](QWidget* alvo, QKeyEvent* tecla, bool& tratada) { FormKeyUp(alvo, tecla, tratada); };
  connect(cxGrid3->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& atual, const QModelIndex&) {
            FocoColuna(atual.isValid() && atual.column() < cxGrid3->columnCount()
                           ? cxGrid3->column(atual.column()).fieldName
                           : QString());
          });
  // F3 starts the search that belongs to the focused control. While a cell is being edited the
  // focus is on an editor inside the grid, hence the isAncestorOf test. In the grid the key acts
  // on the product code column alone.
  onF3 = [this](QWidget* alvo) {
    if (alvo == cxGrid3 || (alvo && cxGrid3->isAncestorOf(alvo))) {
      const int c = cxGrid3->currentColumn();
      if (c >= 0 && cxGrid3->column(c).fieldName == QLatin1String("CODIGO_PRODUTO")) PesquisaProduto();
      return;
    }
    if (alvo == NumEdit2) SpeedButton8->click();
    else if (alvo == NumEdit1) SpeedButton2->click();
    else if (alvo == NumEdit3) SpeedButton3->click();
    else if (alvo == NumEdit4) SpeedButton4->click();
  };
  // The search buttons read this member when they are clicked, so assigning it last is enough, and
  // a replacement set after construction takes effect for all of them.
  pesquisa = [this](const QString& c, const QString& sql, int r, int d, int o) {
    return pesquisaPadrao(this, c, sql, r, d, o);
  };
}

// Clears the global only if it points to this instance, so destroying a second form does not wipe
// the handle of the one still in use.
TF_LiberacaoPrecoProduto::~TF_LiberacaoPrecoProduto() {
  if (F_LiberacaoPrecoProduto == this) F_LiberacaoPrecoProduto = nullptr;
}

// Company chosen in the header. An empty combo gives 0, the same value as the "<Todas>" entry.
double TF_LiberacaoPrecoProduto::EmpresaCombo() const {
  const int i = dblEmpresa->currentIndex();
  return i < 0 ? 0 : dblEmpresa->itemData(i).toDouble();
}

// Tells whether the company allows releases tied to a negotiated quantity. It reads the row
// Q_Parametros loaded last, and a closed query or a company with no row counts as no, so the
// weight column then stays locked unless the table varies by sold unit.
bool TF_LiberacaoPrecoProduto::liberarAcordoQtde() const {
  if (!Q_Parametros.active() || Q_Parametros.isEmpty()) return false;
  return Q_Parametros.fieldByName("LIBERAR_PRECO_ACORDO_QTDE_NEG").asFloat() == 1;
}

// Prepares the form for use. The company combo has to be filled and positioned before Q_Produtos
// opens, because the open binds the company from it.
void TF_LiberacaoPrecoProduto::FormShow() {
  TF_Single_Form5::FormShow();
  const db::Value empresa = common::RetornaEmpresa();
  v_codigo_empresa = empresa.isNull() ? 0 : empresa.asFloat();
  // Both dates start at the server's current day and not the workstation's, so a wrong local clock
  // does not shift the release period.
  const db::DateTime hoje = common::RetornaDataHoraServidor().date();
  const auto partes = hoje.decode();
  OstrelDateTimeEdit1->setDate(QDate(partes.year, partes.month, partes.day));
  OstrelDateTimeEdit2->setDate(OstrelDateTimeEdit1->date());
  QEmpresa.close();
  QEmpresa.open();
  dblEmpresa->clear();
  for (QEmpresa.first(); !QEmpresa.eof(); QEmpresa.next())
    dblEmpresa->addItem(QString::fromStdString(QEmpresa.fieldByName("RAZAO_SOCIAL").asString()),
                        QEmpresa.fieldByName("CODIGO_EMPRESA").asFloat());
  const int i = dblEmpresa->findData(v_codigo_empresa);
  if (i >= 0) dblEmpresa->setCurrentIndex(i);
  Q_Produtos.close();
  Q_Produtos.open();
  dblEmpresa->setFocus();
  Q_Parametros.close();
  Q_Parametros.paramByName("CODIGO_EMPRESA").setValue(EmpresaCombo());
  Q_Parametros.open();
  LabelDica->clear();
}

// Finds an entity by its code through the shared Q_Entidade. An unknown code gives id 0 and an
// empty name, and callers go on to look up the agent or client with that id.
double TF_LiberacaoPrecoProduto::entidade(double codigo, QString& fantasia) {
  Q_Entidade.close();
  Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(codigo);
  Q_Entidade.open();
  fantasia = Q_Entidade.isEmpty() ? QString() : QString::fromStdString(Q_Entidade.fieldByName("FANTASIA").asString());
  return Q_Entidade.isEmpty() ? 0 : Q_Entidade.fieldByName("ID_ENTIDADE").asFloat();
}

// Turns the typed entity code into the agent key. The key is zeroed first, so an unknown code
// leaves no agent chosen and the grid is disabled at the next open. An inactive agent is zeroed
// again before Abort, which also stops a client handler that called this one.
void TF_LiberacaoPrecoProduto::NumEdit1Exit() {
  v_codigo_representante = 0;
  QString fantasia;
  const double id = entidade(NumEdit1->value(), fantasia);
  const db::Value rep =
      common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "ID_ENTIDADE", "", db::Value(id));
  if (!rep.isNull()) {
    v_codigo_representante = rep.asFloat();
    if (id != 0 && common::EntidadeAtiva(id) == 0) {
      ui::prompts().error(QString::fromUtf8(
          "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
      v_codigo_representante = 0;
      throw ui::Abort();
    }
  }
  Label2->setText(fantasia);
}

// Starts the header's chain. Once the client is resolved it picks an agent, runs the agent's
// handler, picks a table and runs the table's handler, which goes on to the term. The order
// matters: the table query needs the agent key, and the term lookup needs both client and table.
void TF_LiberacaoPrecoProduto::NumEdit2Exit() {
  v_codigo_cliente = 0;
  QString fantasia;
  const double id = entidade(NumEdit2->value(), fantasia);
  const db::Value cli =
      common::RetornaValorCampo("VARNO_FIN.CLIENTE", "CODIGO_CLIENTE", "ID_ENTIDADE", "", db::Value(id));
  if (!cli.isNull()) {
    v_codigo_cliente = cli.asFloat();
    Label5->setText(fantasia);
    if (id != 0 && common::EntidadeAtiva(id) == 0) {
      ui::prompts().error(QString::fromUtf8(
          "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
      // The key is cleared before Abort because the sheet, the searches and the save all read it;
      // an inactive client must not remain as the current choice.
      v_codigo_cliente = 0;
      throw ui::Abort();
    }
  } else {
    Label5->setText(fantasia);
  }
  // The client's live agents, highest entity code first: the first becomes the agent.
  const db::Value agente = db::scalar(
      "SELECT MAX(E.CODIGO_ENTIDADE) FROM VARNO_FIN.CLIENTE_REPRESENTANTE CR, VARNO_FIN.REPRESENTANTE R, "
      "VARNO_VEN.ENTIDADE E WHERE CR.CODIGO_CLIENTE = :CODIGO_CLIENTE "
      "AND R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE AND E.ID_ENTIDADE = R.ID_ENTIDADE "
      "AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL",
      {{"CODIGO_CLIENTE", v_codigo_cliente}});
  // MAX over no rows gives null, so a client with no live agent stops here with a message, before
  // agent and table are touched. With agents 87 and 120 linked, 120 is taken.
  if (agente.isNull()) {
    ui::prompts().error(QString::fromUtf8(
        "Atenção! O cliente informado não está parametrizado em nenhum Representante. Por favor, verifique!"));
    throw ui::Abort();
  }
  NumEdit1->setValue(agente.asFloat());
  NumEdit1Exit();
  const db::Value tabela = db::scalar(
      "SELECT MIN(T.NUMERO_TABELA) FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR "
      "WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND TR.CODIGO_REPRESENTANTE = :REP "
      "AND T.CODIGO_EMPRESA = DECODE(:EMPRESA, 0, T.CODIGO_EMPRESA, :EMPRESA) AND T.CANCELADO <> 1",
      {{"REP", v_codigo_representante}, {"EMPRESA", EmpresaCombo()}});
  // When the agent has no table the box is emptied and the handler is still called: its search
  // then finds nothing and it falls back to the client's own table.
  NumEdit3->setText(tabela.isNull() ? QString() : QString::fromStdString(chave(tabela.asFloat())));
  NumEdit3Exit();
}

// Resolves the table number for the chosen company, where 0 accepts any company, and decides
// whether a term applies. For a table whose TIPO_PRECO is not 'UN' it proposes the lowest term
// code of the client's situation and validates it through NumEdit4Exit. For 'UN' it locks the term
// box and sets the term to 0.
void TF_LiberacaoPrecoProduto::NumEdit3Exit() {
  v_sequencial_tabela_preco = 0;
  Label6->clear();
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT SEQUENCIAL_TABELA_PRECO, DESCRICAO, TIPO_PRECO, NVL(VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO "
        "FROM VARNO_VEN.TABELA_PRECO WHERE CODIGO_EMPRESA = DECODE(:EMPRESA, 0, CODIGO_EMPRESA, :EMPRESA) "
        "AND NUMERO_TABELA = :NUMERO");
    q.paramByName("EMPRESA").setValue(EmpresaCombo());
    q.paramByName("NUMERO").setValue(NumEdit3->text().trimmed().toStdString());
    q.open();
    // This return leaves the lambda and not the method, so a number that is not found goes on to
    // the client's own table below.
    if (q.isEmpty()) return;
    v_sequencial_tabela_preco = q.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
    Label6->setText(QString::fromStdString(q.fieldByName("DESCRICAO").asString()));
    v_variacao_unidade_vendida = q.fieldByName("VARIACAO").asFloat();
    if (q.fieldByName("TIPO_PRECO").asString() != "UN") {
      NumEdit4->setEnabled(true);
      SpeedButton4->setEnabled(true);
      const db::Value termo = db::scalar(
          "SELECT MIN(CP.CODIGO_CONDICAO_PAGAMENTO) FROM VARNO_FIN.CLIENTE C, VARNO_FIN.CONDICAO_SITUACAO S, "
          "VARNO_VEN.CONDICAO_PAGAMENTO CP WHERE C.CODIGO_CLIENTE = :CLIENTE "
          "AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE "
          "AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO",
          {{"CLIENTE", v_codigo_cliente}});
      NumEdit4->setText(termo.isNull() ? QString() : QString::fromStdString(chave(termo.asFloat())));
      NumEdit4Exit();
    } else {
      NumEdit4->clear();
      NumEdit4->setEnabled(false);
      SpeedButton4->setEnabled(false);
      v_sequencial_condicao_pagamento = 0;
    }
  });
  if (v_sequencial_tabela_preco != 0) return;
  // No table of the agent: the client's own one.
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO FROM VARNO_FIN.CLIENTE C, "
        "VARNO_VEN.TABELA_PRECO T WHERE C.CODIGO_CLIENTE = :CLIENTE "
        "AND T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO AND T.CANCELADO <> 1");
    q.paramByName("CLIENTE").setValue(v_codigo_cliente);
    q.open();
    // With no table from either source the key stays 0, which keeps the grid and the insert button
    // disabled at the next open.
    if (q.isEmpty()) {
      NumEdit3->clear();
      return;
    }
    v_sequencial_tabela_preco = q.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
    NumEdit3->setText(QString::fromStdString(chave(q.fieldByName("NUMERO_TABELA").asFloat())));
    Label6->setText(QString::fromStdString(q.fieldByName("DESCRICAO").asString()));
  });
}

// Turns the typed term code into its key and accepts it only if CondicaoValida admits it for the
// current client and table. Acceptance is what reads the sheet again. An empty box returns at
// once, leaving both key and sheet untouched.
void TF_LiberacaoPrecoProduto::NumEdit4Exit() {
  const QString codigo = NumEdit4->text().trimmed();
  if (codigo.isEmpty()) return;
  const db::Value seq = common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                                  "CODIGO_CONDICAO_PAGAMENTO", "", db::Value(codigo.toStdString()));
  if (seq.isNull()) {
    ui::prompts().message(ui::MsgKind::Warning, QString::fromUtf8("Condição não informada ou não cadastrada!"),
                          ui::MsgButtons::Ok, QString::fromUtf8("Atenção"));
    NumEdit4->setFocus();
    return;
  }
  v_sequencial_condicao_pagamento = seq.asFloat();
  if (CondicaoValida(v_codigo_cliente, v_sequencial_tabela_preco, v_sequencial_condicao_pagamento)) {
    Label9->setText(QString::fromStdString(
        common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "DESCRICAO", "SEQUENCIAL_CONDICAO_PAGAMENTO", "",
                                  seq)
            .asString()));
    b_executeClick();
  } else {
    ui::prompts().warning(kCondicaoInvalida);
    // A refused term goes back to 0, so the sheet is not read or saved under a term the table does
    // not admit.
    v_sequencial_condicao_pagamento = 0;
    NumEdit4->setFocus();
    Label9->clear();
  }
}

void TF_LiberacaoPrecoProduto::CheckBox1Click() {
  if (!Q_Produtos.active()) return;
  PesoSomenteLeitura(CheckBox1->isChecked() || !liberarAcordoQtde());
}

// Locks or unlocks the weight column. The column is copied, changed and set back because the grid
// takes a whole GridColumn; a grid without that column is left alone.
void TF_LiberacaoPrecoProduto::PesoSomenteLeitura(bool on) {
  const int i = cxGrid3->columnOf(QStringLiteral("PESO_MINIMO_LIBERACAO"));
  if (i < 0) return;
  ui::GridColumn c = cxGrid3->column(i);
  c.readOnly = on;
  cxGrid3->setColumn(i, c);
}

bool TF_LiberacaoPrecoProduto::PesoSomenteLeitura() const {
  const int i = cxGrid3->columnOf(QStringLiteral("PESO_MINIMO_LIBERACAO"));
  return i >= 0 && cxGrid3->column(i).readOnly;
}

// Saves the line being edited, if there is one. A line refused by Q_ProdutosBeforePost throws out
// of this call, so whatever the caller meant to do next does not happen.
void TF_LiberacaoPrecoProduto::postaPendente() {
  if (Q_Produtos.active() && Q_Produtos.isEditing()) Q_Produtos.post();
}

// Posts the pending line and then reads the sheet again with the current keys. The post has to
// come first, since closing would drop the edit; if it is refused, the sheet stays open with the
// line still there to correct.
void TF_LiberacaoPrecoProduto::b_executeClick() {
  postaPendente();
  Q_Produtos.close();
  Q_Produtos.open();
}

// Copies the header's choice into the parameters at each open, so callers only need to close and
// open. Q_Parametros is reloaded here because the handler that follows the open asks
// liberarAcordoQtde about the chosen company.
void TF_LiberacaoPrecoProduto::Q_ProdutosBeforeOpen(db::Dataset&) {
  Q_Produtos.paramByName("empresa").setValue(EmpresaCombo());
  Q_Produtos.paramByName("representante").setValue(v_codigo_representante);
  Q_Produtos.paramByName("cliente").setValue(v_codigo_cliente);
  Q_Produtos.paramByName("tabela_preco").setValue(v_sequencial_tabela_preco);
  Q_Produtos.paramByName("condicao_pagamento").setValue(v_sequencial_condicao_pagamento);
  const QDate d1 = OstrelDateTimeEdit1->date(), d2 = OstrelDateTimeEdit2->date();
  Q_Produtos.paramByName("data_vencimento").setValue(db::DateTime::fromDate(d1.year(), d1.month(), d1.day()));
  Q_Produtos.paramByName("data_vencimento_final").setValue(db::DateTime::fromDate(d2.year(), d2.month(), d2.day()));
  Q_Parametros.close();
  Q_Parametros.paramByName("CODIGO_EMPRESA").setValue(EmpresaCombo());
  Q_Parametros.open();
}

// Sets up the fields and the buttons again after each open. The sheet becomes usable once agent,
// client and table are all non-zero; the term may be 0, as with 'UN' tables.
void TF_LiberacaoPrecoProduto::Q_ProdutosAfterOpen(db::Dataset& d) {
  // A code or a quantity typed in the grid completes or re-prices the line.
  d.fieldByName("CODIGO_PRODUTO").onChange = [this](db::Field& f) {
    if (completando_ || !f.dataset().isEditing() || f.asString().empty()) return;
    // completando_ is shared by both change handlers. Completing a line sets other fields and may
    // set this one again, and without the flag those writes would start the handlers over. Fim
    // resets it in its destructor, so it is also cleared when an unknown product ends in Abort.
    completando_ = true;
    struct Fim {
      bool& b;
      ~Fim() { b = false; }
    } fim{completando_};
    BuscaProdutoPlanilha();
  };
  d.fieldByName("PESO_MINIMO_LIBERACAO").onChange = [this](db::Field& f) {
    if (completando_) return;
    completando_ = true;
    struct Fim {
      bool& b;
      ~Fim() { b = false; }
    } fim{completando_};
    DTVProdutoPESO_MINIMOPropertiesValidate(QString::fromStdString(f.asString()));
  };
  const bool escolhido = v_codigo_representante != 0 && v_codigo_cliente != 0 && v_sequencial_tabela_preco != 0;
  B_Adiciona->setEnabled(escolhido);
  cxGrid3->setEnabled(escolhido);
  B_Exclui->setEnabled(escolhido && !d.isEmpty() && d.fieldByName("PADRAO").asFloat() == 0);
  for (const char* campo : {"PRECO_ANTERIOR", "PRECO_LIBERADO", "COMISSAO"}) d.fieldByName(campo).setDisplayFormat(",0.00");
  db::Field& peso = d.fieldByName("PESO_MINIMO_LIBERACAO");
  peso.setDisplayFormat(",0.000");
  const bool rede = CheckBox1->isChecked();
  // The weight can be edited when the company allows quantity agreements and Rede is unchecked, or
  // when the table varies by sold unit. With Rede checked and variation 1 it is open; with Rede
  // checked and variation 0 it is locked.
  PesoSomenteLeitura(!((!rede && liberarAcordoQtde()) || v_variacao_unidade_vendida != 0));
  const int col = cxGrid3->columnOf(QStringLiteral("PESO_MINIMO_LIBERACAO"));
  auto titulo = [&](const QString& t) {
    if (col < 0) return;
    ui::GridColumn c = cxGrid3->column(col);
    c.title = t;
    cxGrid3->setColumn(col, c);
  };
  if (v_variacao_unidade_vendida == 1) {
    // For a table with variation 1 the same field holds an expected quantity, used to pick the
    // price band, so it gets its own title and no decimals. Otherwise it is a weight with three.
    titulo(QStringLiteral("Qtde Prevista"));
    peso.setDisplayLabel("Qtde Prevista");
    peso.setDisplayFormat(",0");
  } else if (!rede && liberarAcordoQtde()) {
    titulo(QString::fromUtf8("Peso Mínimo"));
    peso.setDisplayLabel(QString::fromUtf8("Peso Mínimo").toStdString());
    peso.setDisplayFormat(",0.000");
  }
}

// The delete button follows the current line: it is enabled for products outside the standard list
// (PADRAO 0) while client, agent and table are chosen. A standard line cannot be deleted from
// here.
void TF_LiberacaoPrecoProduto::Q_ProdutosAfterScroll(db::Dataset& d) {
  const bool escolhido = v_codigo_representante != 0 && v_codigo_cliente != 0 && v_sequencial_tabela_preco != 0;
  B_Exclui->setEnabled(escolhido && !d.isEmpty() && d.fieldByName("PADRAO").asFloat() == 0);
}

// Gives a new line the values the query would give: PADRAO 0, because an added product is treated
// as outside the standard list, and 0 in the two check columns instead of null.
void TF_LiberacaoPrecoProduto::Q_ProdutosAfterInsert(db::Dataset& d) {
  d.fieldByName("PADRAO").setAsFloat(0);
  d.fieldByName("ALTERA_COMISSAO").setAsFloat(0);
  d.fieldByName("VENDA_LIBERADA").setAsFloat(0);
}

void TF_LiberacaoPrecoProduto::Q_ProdutosBeforePost(db::Dataset& d) {
  // 1: a line without a product is dropped.
  if (d.fieldByName("CODIGO_PRODUTO").asString().empty()) {
    // The cancel removes the blank line, and Abort then keeps the post from continuing on a line
    // that is gone. BuscaProdutoPlanilha relies on this to discard an unknown product.
    d.cancel();
    throw ui::Abort();
  }
  // 2
  if (d.fieldByName("PRECO_LIBERADO").asFloat() == 0) {
    // A price of 0 means nothing is released, so a commission typed on that line has nothing to
    // apply to and is cleared.
    d.fieldByName("COMISSAO").setAsFloat(0);
    d.fieldByName("ALTERA_COMISSAO").setAsFloat(0);
  }
  // 3
  if (v_sequencial_condicao_pagamento != 0 &&
      !CondicaoValida(v_codigo_cliente, v_sequencial_tabela_preco, v_sequencial_condicao_pagamento)) {
    // The term was checked when typed, but client or table may have changed since, so it is
    // checked again before writing. Term 0 skips the check because no term is in play.
    ui::prompts().warning(kCondicaoInvalida);
    throw ui::Abort();
  }
  // 4: the bands, grouped by type.
  double foraAlcada = 0;
  // The user's bands matter when the release goes below the reference price. From 10.00 to 9.00
  // the drop is judged; at 10.00 or 10.50 this block is skipped and foraAlcada stays 0.
  const double anterior = d.fieldByName("PRECO_ANTERIOR").asFloat();
  const double liberado = d.fieldByName("PRECO_LIBERADO").asFloat();
  if (anterior > liberado) {
    Q_PermissaoUsuario.close();
    Q_PermissaoUsuario.open();
    const bool permite = !Q_PermissaoUsuario.isEmpty() &&
                         Q_PermissaoUsuario.fieldByName("PERMITE_PREC_FORA_FX_LIBERACAO").asFloat() != 0;
    // The permission read above is passed in, and the verdict has three effects: refused shows its
    // message and stops the save, outside the band saves the line with the mark set to 1, and
    // otherwise the mark stays 0.
    const ResultadoAlcada r = AvaliaAlcadaAgrupada(FaixasUsuario(), anterior, liberado, permite);
    if (r.alcada == Alcada::Recusada) {
      ui::prompts().warning(r.mensagem);
      throw ui::Abort();
    }
    if (r.alcada == Alcada::ForaDaFaixa) foraAlcada = 1;
  }
  // 5: write and commit this line.
  const QDate d1 = OstrelDateTimeEdit1->date(), d2 = OstrelDateTimeEdit2->date();
  // The id is drawn before the block knows whether it will update or insert. Only the INSERT uses
  // it, so a line that ends in an update leaves its number unused.
  Q_Atualiza.paramByName("id_liberacao_preco").setValue(common::ProximoSequencial("VARNO_VEN.SQ_LIBERACAO_PRECO"));
  Q_Atualiza.paramByName("codigo_cliente").setValue(v_codigo_cliente);
  Q_Atualiza.paramByName("codigo_representante").setValue(v_codigo_representante);
  Q_Atualiza.paramByName("sequencial_tabela_preco").setValue(v_sequencial_tabela_preco);
  Q_Atualiza.paramByName("sequencial_condicao_pagamento").setValue(v_sequencial_condicao_pagamento);
  Q_Atualiza.paramByName("codigo_empresa").setValue(v_codigo_empresa);
  Q_Atualiza.paramByName("sequencial_produto").setValue(d.fieldByName("SEQUENCIAL_PRODUTO").asFloat());
  Q_Atualiza.paramByName("preco_anterior").setValue(anterior);
  Q_Atualiza.paramByName("preco_liberado").setValue(liberado);
  Q_Atualiza.paramByName("peso_minimo_liberacao").setValue(d.fieldByName("PESO_MINIMO_LIBERACAO").asFloat());
  Q_Atualiza.paramByName("comissao").setValue(d.fieldByName("COMISSAO").asFloat());
  Q_Atualiza.paramByName("altera_comissao").setValue(d.fieldByName("ALTERA_COMISSAO").asFloat());
  Q_Atualiza.paramByName("venda_liberada").setValue(d.fieldByName("VENDA_LIBERADA").asFloat());
  Q_Atualiza.paramByName("data_vencimento").setValue(db::DateTime::fromDate(d1.year(), d1.month(), d1.day()));
  Q_Atualiza.paramByName("data_vencimento_final").setValue(db::DateTime::fromDate(d2.year(), d2.month(), d2.day()));
  Q_Atualiza.paramByName("rede").setValue(CheckBox1->isChecked() ? 1.0 : 0.0);
  Q_Atualiza.paramByName("liberado_preco_fora_alcada").setValue(foraAlcada);
  // The line is written only while the period's release still has the price the sheet showed
  // (none: 0), one client's lines at a time: two desks never insert one release twice nor
  // write over each other's price.
  Q_Atualiza.paramByName("preco_visto").setValue(d.fieldByName("PRECO_LIBERADO").oldValue());
  Q_Atualiza.paramByName("codigo_produto").setValue(d.fieldByName("CODIGO_PRODUTO").value());
  // On a first save the sheet showed 0 and the table has no release, so both sides of the check
  // are 0 and the line is inserted at, say, 9.50. The next edit sends 9.50 as the price seen; if
  // another desk has since stored 9.00, the two differ and error 20120 comes back.
  try {
    Q_Atualiza.execSql();
  } catch (const db::DbError& e) {
    // 20120 is the number raised by the block itself for a changed price. Other database errors go
    // on to the caller with their own text.
    if (e.oraCode() != 20120) throw;
    QString texto = QString::fromStdString(e.rawText());
    // Oracle returns "ORA-20120: message" followed by lines with the call stack. Cutting after the
    // first ": " and at the first line break leaves just the message for the user.
    texto = texto.mid(texto.indexOf(QLatin1String(": ")) + 2).section(QLatin1Char('\n'), 0, 0);
    ui::prompts().error(texto);
    throw ui::Abort();
  }
}

// Fills a line from its product code: description, key and minimum price as the table price. The
// released price and commission are reset, so values typed for a previous product do not carry
// over to the new one.
void TF_LiberacaoPrecoProduto::BuscaProdutoPlanilha() {
  db::Dataset& d = Q_Produtos;
  const QDate d1 = OstrelDateTimeEdit1->date();
  const bool achou = db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT P.SEQUENCIAL_PRODUTO, P.DESCRICAO,\n"
        "  VARNO_VEN.PKG_TABELA_PRECO.PRECO_MINIMO(:tabela_preco, P.SEQUENCIAL_PRODUTO, :empresa, :cliente,\n"
        "    :condicao_pagamento, :DATA, P.SEQUENCIAL_LINHA,\n"
        "    (SELECT C.SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :cliente)) PRECO_MINIMO\n"
        "FROM VARNO_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO");
    q.paramByName("tabela_preco").setValue(v_sequencial_tabela_preco);
    q.paramByName("empresa").setValue(v_codigo_empresa);
    q.paramByName("cliente").setValue(v_codigo_cliente);
    q.paramByName("condicao_pagamento").setValue(v_sequencial_condicao_pagamento);
    q.paramByName("DATA").setValue(db::DateTime::fromDate(d1.year(), d1.month(), d1.day()));
    q.paramByName("CODIGO_PRODUTO").setValue(d.fieldByName("CODIGO_PRODUTO").value());
    q.open();
    if (q.isEmpty()) return false;
    d.fieldByName("DESCRICAO").setValue(q.fieldByName("DESCRICAO").value());
    d.fieldByName("SEQUENCIAL_PRODUTO").setValue(q.fieldByName("SEQUENCIAL_PRODUTO").value());
    d.fieldByName("PRECO_ANTERIOR").setValue(q.fieldByName("PRECO_MINIMO").value());
    d.fieldByName("PRECO_LIBERADO").setAsFloat(0);
    d.fieldByName("COMISSAO").setAsFloat(0);
    d.fieldByName("ALTERA_COMISSAO").setAsFloat(0);
    return true;
  });
  if (achou) return;
  ui::prompts().error(QString::fromUtf8("Produto não encontrado!"));
  // For an unknown code the field is emptied and the line posted on purpose. Q_ProdutosBeforePost
  // finds no product, cancels the line and throws Abort, so control does not come back here
  // normally.
  d.fieldByName("CODIGO_PRODUTO").clear();
  d.post();  // the save drops a line without a product
}

// Puts a product code into the current line as if it had been typed, entering edit mode if needed.
// The flag is raised before the field is set so that its change handler stays quiet and the
// product is looked up once, by the direct call.
void TF_LiberacaoPrecoProduto::DTVProdutoCODIGO_PRODUTOPropertiesValidate(const QString& codigo) {
  if (!Q_Produtos.isEditing()) Q_Produtos.edit();
  completando_ = true;
  struct Fim {
    bool& b;
    ~Fim() { b = false; }
  } fim{completando_};
  Q_Produtos.fieldByName("CODIGO_PRODUTO").setAsString(codigo.toStdString());
  BuscaProdutoPlanilha();
}

void TF_LiberacaoPrecoProduto::PesquisaProduto() {
  const db::Value v = pesquisa(QStringLiteral("Pesquisa Produtos"), SqlProdutosNaoPadrao(), 1, 2, 1);
  if (v.isNull()) return;
  DTVProdutoCODIGO_PRODUTOPropertiesValidate(QString::fromStdString(v.asString()));
}

// Re-prices a line from its expected quantity. It applies only to tables with variation 1, where
// the quantity chooses the price band, and only while the line is being edited.
void TF_LiberacaoPrecoProduto::DTVProdutoPESO_MINIMOPropertiesValidate(const QString& texto) {
  if (v_variacao_unidade_vendida != 1 || !Q_Produtos.isEditing()) return;
  bool ok = false;
  // The text is read with the application's locale first, then in the plain form with a decimal
  // point, and as 0 if neither works.
  double q = QLocale().toDouble(texto, &ok);
  if (!ok) q = texto.toDouble(&ok);
  if (!ok) q = 0;
  const auto ref = BuscaPrecoReferencia(v_sequencial_tabela_preco, Q_Produtos.fieldByName("SEQUENCIAL_PRODUTO").asFloat(),
                                        v_sequencial_condicao_pagamento, q);
  // A product with no price for this table, term and quantity leaves the line's table price as it
  // was.
  if (!ref) return;
  Q_Produtos.fieldByName("PRECO_ANTERIOR").setAsFloat(ref->PRECO);
  Q_Produtos.fieldByName("PESO_MINIMO_LIBERACAO").setAsFloat(q);
}

void TF_LiberacaoPrecoProduto::FocoColuna(const QString& campo) {
  if (campo == QLatin1String("VENDA_LIBERADA"))
    LabelDica->setText(QString::fromUtf8("* Forçar Venda Liberada: A Venda para o produto ficará liberada "
                                         "independentemente de estar bloqueada na tabela de preço"));
  else
    LabelDica->clear();
}

// Saves the line in progress before opening a new one. If that save is refused the exception skips
// the append, and the user stays on the line to correct it.
void TF_LiberacaoPrecoProduto::B_AdicionaClick() {
  postaPendente();
  cxGrid3->appendNewItem();
}

// Despite its name this is attached to the form's key-down hook. Tab or Enter in COMISSAO, the
// last column, saves the line being inserted and opens the next, so lines can be entered without
// the mouse. Existing lines and other columns keep the grid's normal behaviour, and a Shift, Ctrl
// or Alt combination is left alone, so Shift+Tab still goes back.
void TF_LiberacaoPrecoProduto::FormKeyUp(QWidget* alvo, QKeyEvent* tecla, bool& tratada) {
  const bool avanca = tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
  if (!avanca || tecla->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
  if (!alvo || (alvo != cxGrid3 && !cxGrid3->isAncestorOf(alvo))) return;
  const int c = cxGrid3->currentColumn();
  if (c < 0 || cxGrid3->column(c).fieldName != QLatin1String("COMISSAO")) return;
  if (!Q_Produtos.active() || Q_Produtos.state() != db::DatasetState::Insert) return;
  // Marked as handled before the save, so the key counts as consumed even if the post is refused
  // and throws.
  tratada = true;
  // The commission being typed goes into the line first (the grid's own Enter commits it).
  cxGrid3->enterPressed(alvo);
  // The post must come after enterPressed; done earlier, it would store the line without the
  // commission still in the cell editor.
  postaPendente();
  cxGrid3->appendNewItem();
}

void TF_LiberacaoPrecoProduto::B_ExcluiClick() {
  if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja excluir registro?"),
                            ui::MsgButtons::YesNo) != ui::mrYes)
    return;
  if (Q_Produtos.state() == db::DatasetState::Insert) Q_Produtos.cancel();
  else postaPendente();
  const QDate d1 = OstrelDateTimeEdit1->date(), d2 = OstrelDateTimeEdit2->date();
  // The alias LP is required because kEscolha qualifies its columns with it. The same condition
  // that selected the sheet's lines selects the rows to delete, so term 0 also reaches releases
  // stored with a null term.
  db::exec(std::string("DELETE FROM VARNO_VEN.LIBERACAO_PRECO LP WHERE LP.SEQUENCIAL_PRODUTO = :produto AND ") +
               kEscolha,
           {{"produto", Q_Produtos.fieldByName("SEQUENCIAL_PRODUTO").asFloat()},
            {"empresa", v_codigo_empresa},
            {"representante", v_codigo_representante},
            {"cliente", v_codigo_cliente},
            {"tabela_preco", v_sequencial_tabela_preco},
            {"condicao_pagamento", v_sequencial_condicao_pagamento},
            {"data_vencimento", db::DateTime::fromDate(d1.year(), d1.month(), d1.day())},
            {"data_vencimento_final", db::DateTime::fromDate(d2.year(), d2.month(), d2.day())}});
  b_executeClick();
}

// Opens the standard product list as a modal dialog. The dialog is destroyed before the global is
// cleared, so the global does not keep pointing at a deleted form. The sheet is then read again,
// because the standard list decides both which lines appear and their PADRAO.
void TF_LiberacaoPrecoProduto::b_produtosClick() {
  F_LiberacaoPrecoProdutoPadrao = new TF_LiberacaoPrecoProdutoPadrao(this);
  std::unique_ptr<TF_LiberacaoPrecoProdutoPadrao> libera(F_LiberacaoPrecoProdutoPadrao);
  F_LiberacaoPrecoProdutoPadrao->showModal();
  libera.reset();
  F_LiberacaoPrecoProdutoPadrao = nullptr;
  b_executeClick();
}

}  // namespace varno::approvals
