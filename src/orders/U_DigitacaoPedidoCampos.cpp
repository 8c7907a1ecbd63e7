// The order editor's secondary header fields: the region and agent derived from the
// customer, the sales team, section, port, shipment-on-account customer and return invoice
// exits, the reserved invoice number and price index of a foreign company, and the
// protection of orders produced by a transfer order.
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "common/Configuracao.h"
#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "orders/RegrasPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe.h"
#include "orders/U_DigitacaoPedidoDetalhe_Sql.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

namespace {
// Null becomes an empty text and surrounding blanks are dropped, so callers can bind or join the
// result without a null test.
QString texto(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()).trimmed(); }
// Gates both the reserved-number lookup and the price index; for other countries neither query is
// run.
bool paisComNumeracao() { return common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA").asFloat() == 5860; }
}  // namespace

// Connects the secondary header fields to their handlers. Each search button writes the chosen
// code and then calls the same exit handler that typing a code would reach, so descriptions and
// checks follow one path.
void TF_DigitacaoPedidoDetalhe::ligaCamposCabecalho() {
  ui_.DBEdit9->onExit = [this](QWidget*) { DBEdit9Exit(); };
  ui_.DBEdit14->onExit = [this](QWidget*) { DBEdit14Exit(); };
  ui_.DBEdit15->onExit = [this](QWidget*) { DBEdit15Exit(); };
  ui_.DBNotaDevolucao->onExit = [this](QWidget*) { DBNotaDevolucaoExit(); };
  dbEquipeVenda->onExit = [this](QWidget*) { dbEquipeVendaExit(); };
  ui::connectGuarded(ui_.b_porto, &QToolButton::clicked, this, [this](bool) { b_portoClick(); });
  ui::connectGuarded(ui_.b_secao, &QToolButton::clicked, this, [this](bool) { b_secaoClick(); });
  Q_Cliente.afterOpen = [this](db::Dataset&) { Q_ClienteAfterOpen(); };
  ui::connectGuarded(ui_.b_EquipeVenda, &QToolButton::clicked, this, [this](bool) { b_EquipeVendaClick(); });
  ui::connectGuarded(ui_.SpeedButton4, &QToolButton::clicked, this, [this](bool) { SpeedButton4Click(); });
  ui::connectGuarded(ui_.b_nota_dev, &QToolButton::clicked, this, [this](bool) { b_nota_devClick(); });
  ui_.OstrelDBDateTimeEdit1->onEnter = [this](QWidget*) { OstrelDBDateTimeEdit1Enter(); };
  ui_.OstrelDBDateTimeEdit1->onExit = [this](QWidget*) { OstrelDBDateTimeEdit1Exit(); };
  ui_.OstrelDBDateTimeEdit1->onChange = [this](QWidget*) { OstrelDBDateTimeEdit1Change(); };
  ligaEntrega();
  // A new order of the list takes its agent again. The editor's link comes off when it goes
  // (~TF_DigitacaoPedidoDetalhe), so the chain does not grow with every editor opened.
  if (lista_) {
    db::Dataset& tabela = lista_->MainTable;
    // The earlier handler is held twice: the member keeps it for when the link is undone, and the
    // lambda's own copy lets it run first on each new record.
    anteriorNewRecord_ = tabela.onNewRecord;
    // The table belongs to the list and can outlive this editor. The QPointer turns null when the
    // editor is destroyed, so a handler still attached does nothing instead of reaching a dead
    // object.
    QPointer<TF_DigitacaoPedidoDetalhe> editor(this);
    tabela.onNewRecord = [editor, anterior = tabela.onNewRecord](db::Dataset& d) {
      if (anterior) anterior(d);
      if (editor) editor->MainTableNewRecord();
    };
    ligouNewRecord_ = true;
  }
}

void TF_DigitacaoPedidoDetalhe::MainTableNewRecord() {
  if (DBEdit1) DBEdit1->setEnabled(true);
}

// Runs on each opening of Q_Cliente, including the one in defineRegiaoAgenteCliente. The section
// panel follows the customer only while the order is being edited or inserted.
void TF_DigitacaoPedidoDetalhe::Q_ClienteAfterOpen() {
  const bool tem = Q_Cliente.active() && !Q_Cliente.isEmpty();
  if (editando() || inserindo()) {
    const double secao = tem ? Q_Cliente.fieldByName("TEM_SECAO").asFloat() : 0;
    ui_.Panel_Secao->setVisible(secao > 0);
    // On a new order, a customer with sections gets its price table from the section (DBEdit9Exit
    // writes it), so the table's field and button are turned off.
    if (inserindo()) setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, secao <= 0);
  }
  // Refreshed even while browsing, and reset to 0 without a customer so that the previous
  // customer's demand does not linger.
  vExigeInfPedidoCompraXML = tem ? static_cast<int>(Q_Cliente.fieldByName("EXIGE_INF_PEDIDO_COMPRA_XML").asFloat()) : 0;
}

// Finds the sales team that can be proposed without asking. Agent 0 lifts the agent condition,
// leaving only the teams of the connected database user.
QString TF_DigitacaoPedidoDetalhe::equipeVendaDoUsuario(double codigoRepresentante) {
  db::Query q;
  q.sql().setText(
      "SELECT DISTINCT E.CODIGO_EQUIPE_VENDA\n"
      "  FROM VARNO_VEN.EQUIPE_VENDA E, VARNO_VEN.EQUIPE_VENDA_MEMBRO M, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
      " WHERE M.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA\n"
      "   AND (M.CODIGO_REPRESENTANTE = :AGENTE OR :AGENTE = 0)\n"
      "   AND U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER");
  q.paramByName("AGENTE").setValue(db::Value(codigoRepresentante));
  q.open();
  // Only an unambiguous answer is used: one team returns its code, while none or two return an
  // empty text. DISTINCT keeps a team reached through several members from counting more than
  // once.
  if (q.recordCount() != 1) return QString();
  return QString::number(q.fieldByName("CODIGO_EQUIPE_VENDA").asFloat(), 'f', 0);
}

// ------------------------------------------------------------------ searches of the further fields

void TF_DigitacaoPedidoDetalhe::b_EquipeVendaClick() {
  dbEquipeVenda->setFocus();
  const db::Value v = pesquisa(
      QStringLiteral("Equipe de Venda"),
      QString::fromUtf8("SELECT DISTINCT E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Descrição\"\n"
                        "  FROM VARNO_VEN.EQUIPE_VENDA E, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
                        " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER\n"
                        " ORDER BY 2"),
      1, 2, 1, {});
  if (v.isNull()) return;
  // The search can be used while the order is only being browsed, so it must enter edit state
  // before a field is written. The other searches here do the same.
  if (!editando() && !inserindo()) pedido().edit();
  setVal("CODIGO_EQUIPE_VENDA", v);
  // Writing the field does not trigger the control's exit, so the handler is called directly to
  // fill in the team's id and description.
  dbEquipeVendaExit();
}

void TF_DigitacaoPedidoDetalhe::SpeedButton4Click() {
  ui_.DBEdit15->setFocus();
  QString sql = QString::fromUtf8(
      "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", E.NOME \"Razão Social\", "
      "E.CGC \"CNPJ\"\n"
      "  FROM VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE C, VARNO_FIN.CLIENTE_REPRESENTANTE CR\n"
      " WHERE C.ID_ENTIDADE = E.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE");
  db::ParamValues parametros;
  // With an agent, its current customers only; the agent reaches the search as a bound number.
  if (!val("CODIGO_REPRESENTANTE").isNull()) {
    // These conditions go onto the end of the WHERE clause, which is why the ORDER BY is added
    // only afterwards. Without an agent, customers with an ended link are offered too.
    sql += QStringLiteral("\n   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL"
                          "\n   AND CR.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE");
    parametros.push_back({"CODIGO_REPRESENTANTE", db::Value(val("CODIGO_REPRESENTANTE").asFloat())});
  }
  sql += QStringLiteral("\n ORDER BY 2");
  const db::Value v = pesquisa(QStringLiteral("Cliente"), sql, 1, 2, 3, parametros);
  if (v.isNull()) return;
  if (!editando() && !inserindo()) pedido().edit();
  setVal("CODIGO_CLIENTE_REMESSA", v);
  // Checks the chosen customer against the order's agent and fetches the name to show.
  DBEdit15Exit();
}

void TF_DigitacaoPedidoDetalhe::b_nota_devClick() {
  ui_.DBNotaDevolucao->setFocus();
  // Offers the return invoices of the order's company for all customers, leaving out statuses 'F'
  // and 'C'. That the invoice belongs to this order's customer is checked only in
  // DBNotaDevolucaoExit, which refuses it otherwise.
  const QString sql =
      QString::fromUtf8(
          "SELECT N.CHAVE \"Chave\", N.ESPECIE \"Espécie\", N.SERIE \"Série\", N.NUMERO_NOTA \"Documento\",\n"
          "       N.DATA_EMISSAO \"Data Emissão\", N.DATA_ENTRADA \"Data Entrada\", N.CODIGO_CLIENTE \"Código Cliente\",\n"
          "       C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\"\n"
          "  FROM VARNO_MAT.NOTA_ENTRADA N, VARNO_MAT.CATEGORIA_ENTRADA CE, VARNO_FIN.CLIENTE C\n"
          " WHERE N.SITUACAO NOT IN ('F', 'C')\n"
          "   AND CE.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
          "   AND CE.SOLICITAR_BOLETIM_OCORRENCIA = 1\n"
          "   AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
          "   AND N.CODIGO_EMPRESA = ") +
      QString::number(val("CODIGO_EMPRESA").asFloat(), 'f', 0) + QStringLiteral("\n ORDER BY N.DATA_ENTRADA DESC");
  const db::Value v = pesquisa(QString::fromUtf8("Nota de Devolução"), sql, 1, 4, 3, {});
  if (v.isNull()) return;
  if (!editando() && !inserindo()) pedido().edit();
  setVal("NOTA_DEVOLUCAO", v);
  DBNotaDevolucaoExit();
}

// ------------------------------------------------------------------ delivery date

void TF_DigitacaoPedidoDetalhe::OstrelDBDateTimeEdit1Enter() {
  // The date can be typed only while its check box is ticked. Entering the field without the tick
  // disables it and clears the date, so an order does not keep a date that was not asked for.
  if (ui_.CheckBox1->isChecked()) return;
  ui_.OstrelDBDateTimeEdit1->setEnabled(false);
  // The field is written only in edit or insert state; entering it while browsing must not change
  // the order.
  if (editando() || inserindo()) setVal("DATA_ENTREGA", db::Value());
}

void TF_DigitacaoPedidoDetalhe::OstrelDBDateTimeEdit1Exit() {
  atualizaCreditoCliente();  // the due dates depend on the date
  // The flag is renewed before avancaSeCompleto runs, so a date just cleared no longer counts as
  // filled in.
  DataEntrega_OK = !val("DATA_ENTREGA").isNull();
  avancaSeCompleto();
}

void TF_DigitacaoPedidoDetalhe::OstrelDBDateTimeEdit1Change() {
  // A derived order keeps its new delivery date at once: its close button is off.
  if (!derivado() || ui_.B_FecharPedido->isEnabled()) return;
  // The change event arrives before the control has passed its content to the field. Without this
  // step DadosAlterados would compare the old date and the new one would not be saved.
  ui_.OstrelDBDateTimeEdit1->updateData();
  if (!forms::DadosAlterados(&pedido())) return;
  Grava();
  // The order goes straight back to edit state after the save, so the user can go on changing it.
  pedido().edit();
}

// ------------------------------------------------------------------ region and agent of the customer

void TF_DigitacaoPedidoDetalhe::defineRegiaoAgenteCliente() {
  db::Dataset& p = pedido();
  if (val("CODIGO_ENTIDADE_CLIENTE").isNull()) return;
  // The customer is read again only when the order has changes and the editor is not closing.
  // Otherwise the customer code already on the order is used for the region below.
  if (forms::DadosAlterados(&p) && !sair) {
    Q_Entidade.close();
    Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
    Q_Entidade.open();
    Q_Cliente.close();
    Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
    Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
    Q_Cliente.open();
    if (!Q_Cliente.isEmpty() && !Q_Cliente.fieldByName("CODIGO_CLIENTE").isNull()) {
      // The customer's code must be written before the region query, which reads it back from the
      // order.
      setVal("CODIGO_CLIENTE", Q_Cliente.fieldByName("CODIGO_CLIENTE").value());
      setVal("NOME_CLIENTE", Q_Cliente.fieldByName("NOME").value());
      v_UF_Cliente = texto(Q_Cliente.fieldByName("UF").value());
    }
  }
  const db::Value regiao =
      db::scalar("SELECT SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE",
                 {{"CODIGO_CLIENTE", val("CODIGO_CLIENTE")}});
  // A customer without a sales region stops the whole step: the abort also keeps the caller from
  // going on, and no region or agent has been written by then.
  if (regiao.isNull()) {
    ui::prompts().information(MensagemClienteSemRegiao());
    throw ui::Abort();
  }
  setVal("SEQUENCIAL_REGIAO_VENDA", regiao);
  setVal("REGIAO_VENDA", db::scalar("SELECT DESCRICAO FROM VARNO_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :R",
                                    {{"R", regiao}}));
  db::Query q;
  // An agent qualifies only if its link with the customer is current, it serves the customer's
  // region, and the connected user is assigned to that region as well. DISTINCT merges the
  // repeated rows these joins can produce.
  q.sql().setText(
      "SELECT DISTINCT EC.CODIGO_ENTIDADE CLIENTE, ER.CODIGO_ENTIDADE REPRESENTANTE\n"
      "  FROM VARNO_VEN.ENTIDADE EC, VARNO_FIN.CLIENTE C, VARNO_FIN.CLIENTE_REPRESENTANTE CR,\n"
      "       VARNO_FIN.REPRESENTANTE R, VARNO_VEN.ENTIDADE ER, VARNO_FIN.REGIAO_REPRESENTANTE RR,\n"
      "       VARNO_FIN.REGIAO_USUARIO RU, VARNO_FIN.REGIAO_VENDA RV\n"
      " WHERE EC.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
      "   AND C.ID_ENTIDADE = EC.ID_ENTIDADE\n"
      "   AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
      "   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n"
      "   AND R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE\n"
      "   AND ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
      "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
      "   AND RR.SEQUENCIAL_REGIAO_VENDA = :REGIAO\n"
      "   AND RV.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA\n"
      "   AND RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA\n"
      "   AND RU.USERNAME = USER");
  q.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
  q.paramByName("REGIAO").setValue(regiao);
  q.open();
  if (q.isEmpty()) {
    ui::prompts().warning(QString::fromUtf8("Não existe Representante relacionado com este cliente!"));
    // The focus goes to the panel when the field cannot take it, so the user still lands near the
    // missing agent.
    if (podeFocar(DBEdit4)) DBEdit4->setFocus();
    else Panel_AgenteCliente->setFocus();
    throw ui::Abort();
  }
  // A single candidate is filled in and its exit handlers are run as if it had been typed. With
  // two or more, nothing is written and the choice stays with the user.
  if (q.recordCount() == 1) {
    setVal("CODIGO_ENTIDADE_REPRESENTANTE", q.fieldByName("REPRESENTANTE").value());
    DBEdit1Exit();
    DBEdit4Exit();
  }
}

// ------------------------------------------------------------------ sales team

void TF_DigitacaoPedidoDetalhe::dbEquipeVendaExit() {
  // An empty code or an unchanged order skips the lookup, so merely passing through the field
  // costs no query and changes nothing.
  if (val("CODIGO_EQUIPE_VENDA").isNull() || !forms::DadosAlterados(&pedido())) return;
  db::Query q;
  // The code is compared as text, and only teams of the connected user match: an existing team the
  // user does not belong to is treated like an unknown one.
  q.sql().setText(
      "SELECT E.ID_EQUIPE_VENDA, E.DESCRICAO FROM VARNO_VEN.EQUIPE_VENDA E, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
      " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER\n"
      "   AND TO_CHAR(E.CODIGO_EQUIPE_VENDA) = :CODIGO");
  q.paramByName("CODIGO").setValue(db::Value(texto(val("CODIGO_EQUIPE_VENDA")).toStdString()));
  q.open();
  // When no team matches, id and description are cleared together, so they cannot keep describing
  // the team entered before.
  setVal("DESCRICAO_EQUIPE_VENDA", q.isEmpty() ? db::Value() : q.fieldByName("DESCRICAO").value());
  setVal("ID_EQUIPE_VENDA", q.isEmpty() ? db::Value() : q.fieldByName("ID_EQUIPE_VENDA").value());
}

// ------------------------------------------------------------------ section, port, shipment customer, return invoice

void TF_DigitacaoPedidoDetalhe::DBEdit9Exit() {
  if (val("ID_SECAO_COMERCIAL").isNull() || !forms::DadosAlterados(&pedido())) return;
  db::Query q;
  // The section must be linked to this customer, and that link names the price table. The same
  // section can therefore lead to different tables for different customers.
  q.sql().setText(
      "SELECT S.DESCRICAO, T.NUMERO_TABELA, T.DESCRICAO DESCRICAO_TABELA\n"
      "  FROM VARNO_VEN.SECAO_COMERCIAL S, VARNO_VEN.SECAO_COMERCIAL_CLIENTE SC, VARNO_VEN.TABELA_PRECO T\n"
      " WHERE S.ID_SECAO_COMERCIAL = :SECAO\n"
      "   AND SC.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL AND SC.CODIGO_CLIENTE = :CLIENTE\n"
      "   AND T.SEQUENCIAL_TABELA_PRECO = SC.SEQUENCIAL_TABELA_PRECO");
  q.paramByName("SECAO").setValue(val("ID_SECAO_COMERCIAL"));
  q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
  q.open();
  // Without such a link nothing is written: description, price table and both flags keep what they
  // had.
  if (q.isEmpty()) return;
  setVal("DESCRICAO_SECAO_COMERCIAL", q.fieldByName("DESCRICAO").value());
  setVal("NUMERO_TABELA", q.fieldByName("NUMERO_TABELA").value());
  setVal("DESCRICAO_TABELA_PRECO", q.fieldByName("DESCRICAO_TABELA").value());
  // The section settles the price table too, so both steps are marked as done together.
  Secao_OK = true;
  TabelaPreco_OK = true;
}

// Offers only sections linked to the order's customer, the link DBEdit9Exit needs to find the
// price table.
void TF_DigitacaoPedidoDetalhe::b_secaoClick() {
  ui_.DBEdit9->setFocus();
  // The order's customer reaches the search as a bound number.
  const QString sql = QString::fromUtf8(
      "SELECT S.DESCRICAO \"Descrição\", S.ID_SECAO_COMERCIAL \"Código\"\n"
      "  FROM VARNO_VEN.SECAO_COMERCIAL S\n"
      " WHERE S.ID_SECAO_COMERCIAL IN (SELECT SC.ID_SECAO_COMERCIAL FROM "
      "VARNO_VEN.SECAO_COMERCIAL_CLIENTE SC WHERE SC.CODIGO_CLIENTE = :CODIGO_CLIENTE)");
  const db::Value v = pesquisa(QString::fromUtf8("Seção Comercial"), sql, 2, 1, 3,
                               {{"CODIGO_CLIENTE", db::Value(val("CODIGO_CLIENTE").asFloat())}});
  if (v.isNull()) return;
  if (!editando() && !inserindo()) pedido().edit();
  setVal("ID_SECAO_COMERCIAL", v);
  DBEdit9Exit();
}

void TF_DigitacaoPedidoDetalhe::DBEdit14Exit() {
  // The test looks at the text in the control, whereas the query below uses the field's value.
  if (ui_.DBEdit14->text().trimmed().isEmpty()) return;
  const db::Value d = db::scalar("SELECT DESCRICAO FROM VARNO_VEN.PORTO WHERE SEQUENCIAL_PORTO = :P",
                                 {{"P", val("SEQUENCIAL_PORTO")}});
  // A port that is not found overwrites the description too, so the previous port's name does not
  // stay beside the new code.
  setVal("DESCRICAO_PORTO", d.isNull() ? db::Value("") : d);
}

void TF_DigitacaoPedidoDetalhe::b_portoClick() {
  ui_.DBEdit14->setFocus();
  const db::Value v = pesquisa(QStringLiteral("Porto"),
                               QString::fromUtf8("SELECT P.SEQUENCIAL_PORTO \"Código\", P.DESCRICAO \"Descrição\", "
                                                 "P.UF \"UF\"\n  FROM VARNO_VEN.PORTO P\n ORDER BY P.DESCRICAO"),
                               1, 2, 1, {});
  if (v.isNull()) return;
  if (!editando() && !inserindo()) pedido().edit();
  setVal("SEQUENCIAL_PORTO", v);
  DBEdit14Exit();
}

// Accepts a shipment customer only when it has a current link with the order's agent. Each outcome
// also settles the registry warning panel, which is hidden when there is no valid customer.
void TF_DigitacaoPedidoDetalhe::DBEdit15Exit() {
  if (val("CODIGO_CLIENTE_REMESSA").isNull()) {
    ui_.tabRemessaContaOrdemPanelSituacaoSEFAZ->hide();
    return;
  }
  const db::Value nome = db::scalar(
      "SELECT E.NOME FROM VARNO_FIN.CLIENTE_REPRESENTANTE CR, VARNO_FIN.CLIENTE C, VARNO_VEN.ENTIDADE E\n"
      " WHERE CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n"
      "   AND CR.CODIGO_REPRESENTANTE = :REPRESENTANTE AND CR.CODIGO_CLIENTE = :CLIENTE\n"
      "   AND C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE AND E.ID_ENTIDADE = C.ID_ENTIDADE",
      {{"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}, {"CLIENTE", val("CODIGO_CLIENTE_REMESSA")}});
  if (!nome.isNull()) {
    setVal("RAZAO_CLIENTE_REMESSA", nome);
    // The status query lives in the list form and reads the current row, so the code has to be on
    // the order already. Without a list form the step is skipped.
    if (F_DigitacaoPedido) F_DigitacaoPedido->ConsultaClienteNotaRemessaSituacaoSEFAZ();
    return;
  }
  ui::prompts().error(QString::fromUtf8("Cliente não Encontrado"));
  // Code and name are both removed, so a refused customer cannot be saved with the order.
  setVal("RAZAO_CLIENTE_REMESSA", db::Value());
  setVal("CODIGO_CLIENTE_REMESSA", db::Value());
  ui_.tabRemessaContaOrdemPanelSituacaoSEFAZ->hide();
}

void TF_DigitacaoPedidoDetalhe::DBNotaDevolucaoExit() {
  // Zero means no return invoice, and outside edit or insert state there is nothing to check or
  // write.
  if (val("NOTA_DEVOLUCAO").asFloat() == 0 || !(editando() || inserindo())) return;
  db::Query q;
  // Repeats the search's conditions for a typed key and adds the order's customer, so an invoice
  // picked from the list can still be refused here.
  q.sql().setText(
      "SELECT N.NUMERO_NOTA, N.SERIE FROM VARNO_MAT.NOTA_ENTRADA N, VARNO_MAT.CATEGORIA_ENTRADA CE\n"
      " WHERE N.CHAVE = :CHAVE AND N.SITUACAO NOT IN ('F', 'C')\n"
      "   AND CE.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
      "   AND CE.SOLICITAR_BOLETIM_OCORRENCIA = 1\n"
      "   AND N.CODIGO_CLIENTE = :CLIENTE");
  q.paramByName("CHAVE").setValue(val("NOTA_DEVOLUCAO"));
  q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
  q.open();
  if (q.isEmpty()) {
    // The flag has to be lowered before the abort, since nothing after the throw runs and an
    // earlier success would otherwise still count.
    NotaDevolucao_Ok = false;
    ui::prompts().error(QString::fromUtf8("Atenção! Nota de Devolução não está aberta ou não pertence ao cliente "
                                          "informado neste pedido! Por favor Verifique!"));
    throw ui::Abort();
  }
  const QString numero = texto(q.fieldByName("NUMERO_NOTA").value());
  // Number 1234 of series 1 is shown as "Nota: 1234 Série: 1", while the bare number goes into its
  // own field below.
  setVal("DESC_ENTRADA_DEV", db::Value((QString::fromUtf8("Nota: ") + numero + QString::fromUtf8(" Série: ") +
                                        texto(q.fieldByName("SERIE").value()))
                                           .toStdString()));
  setVal("NRO_NOTA_DEV", q.fieldByName("NUMERO_NOTA").value());
  NotaDevolucao_Ok = true;
  avancaSeCompleto();
}

// ------------------------------------------------------------------ price tables offered

QString TF_DigitacaoPedidoDetalhe::sqlTabelasPreco(const QString& tipo) {
  // Codes are numbers taken from the order, written as plain numbers.
  const QString cliente = QString::number(val("CODIGO_CLIENTE").asFloat(), 'f', 0);
  // Query for customers with price tables of their own. When one exists, these replace the agent's
  // tables entirely instead of being added to them, and tipo has no influence.
  const QString clienteSql = QString::fromUtf8(
      "SELECT T.DESCRICAO \"Descrição\", T.NUMERO_TABELA \"Número\", T.DESCRICAO, T.SEQUENCIAL_TABELA_PRECO,\n"
      "       T.NUMERO_TABELA, T.VARIACAO_UNIDADE_VENDIDA, T.TIPO_QTDE_NEGOCIADA\n"
      "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_FIN.CLIENTE_TABELA_PRECO C\n"
      " WHERE C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      " ORDER BY T.NUMERO_TABELA");
  const bool proprias = db::scalar("SELECT COUNT(1) FROM VARNO_FIN.CLIENTE_TABELA_PRECO WHERE CODIGO_CLIENTE = :C",
                                   {{"C", db::Value(val("CODIGO_CLIENTE").asFloat())}})
                            .asFloat() > 0;
  // The whole text is put in upper case first; the marker is already written so and is still
  // found. The customer's number then takes its place, leaving a query without parameters.
  if (proprias) return clienteSql.toUpper().replace(QStringLiteral(":CODIGO_CLIENTE"), cliente);
  const QString agente = QString::number(val("CODIGO_REPRESENTANTE").asFloat(), 'f', 0);
  // Type "L" asks for the two captioned columns only; other types get the five plain columns with
  // the table's key, unit variation and negotiated-quantity type.
  QString sql = tipo == "L" ? QString::fromUtf8("SELECT T.descricao \"Descrição\", T.Numero_Tabela \"Número\"\n")
                            : QStringLiteral("SELECT T.descricao, T.numero_tabela, T.sequencial_tabela_preco, "
                                             "T.variacao_unidade_vendida, T.tipo_qtde_negociada\n");
  // NVL matters here: a null CANCELADO compared with <> 1 would be neither true nor false, and the
  // table would drop out. As 0 it counts as not cancelled.
  sql += QStringLiteral(
             "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR\n"
             " WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
             "   AND NVL(T.CANCELADO, 0) <> 1\n"
             "   AND TR.CODIGO_REPRESENTANTE = ") +
         agente;
  // The tests run from left to right, so the value is read only from an existing list form, an
  // open query and a field that is present. Otherwise the tables of all companies are offered.
  const bool descentralizada = F_DigitacaoPedido && F_DigitacaoPedido->Q_Parametros.active() &&
                               F_DigitacaoPedido->Q_Parametros.findField("TABELA_PRECO_DESCENTRALIZADA") &&
                               F_DigitacaoPedido->Q_Parametros.fieldByName("TABELA_PRECO_DESCENTRALIZADA").asFloat() == 1;
  if (descentralizada)
    sql += QStringLiteral("\n   AND T.CODIGO_EMPRESA = ") + QString::number(val("CODIGO_EMPRESA").asFloat(), 'f', 0);
  return sql;
}

// ------------------------------------------------------------------ foreign company, transfer orders

void TF_DigitacaoPedidoDetalhe::exibeNumeracaoReservada() {
  FatosCamposPedido f;
  leNumeracao(f);
  // The rule may give no answer, and then the panel keeps its present visibility.
  if (const std::optional<bool> visivel = numeracaoReservada(f)) ui_.pnlNumeroReservado->setVisible(*visivel);
}

// Only a company of the country that reserves invoice numbers asks its category.
void TF_DigitacaoPedidoDetalhe::leNumeracao(FatosCamposPedido& f) const {
  f.paisComNumeracao = paisComNumeracao();
  f.numeracaoReservada =
      f.paisComNumeracao &&
      db::scalar(sql::kNumeracaoReservada, {{"C", val("SEQUENCIAL_CATEGORIA_PEDIDO")}}).asFloat() == 1;
}

void TF_DigitacaoPedidoDetalhe::ValidaIndiceDolar() {
  // For other countries the function leaves IndiceDolarPedido as it was; it does not set it to
  // zero.
  if (!paisComNumeracao()) return;
  // The company of the list's open parameters takes precedence over the one on the order, which
  // serves only when the list form or its query is not available.
  const db::Value empresa = F_DigitacaoPedido && F_DigitacaoPedido->Q_Parametros.active()
                                ? F_DigitacaoPedido->Q_Parametros.paramByName("CODIGO_EMPRESA").value()
                                : val("CODIGO_EMPRESA");
  // Table number and company are compared as text, so the company is written without decimals:
  // 12.0 has to become "12" to match TO_CHAR.
  const db::Value indice = db::scalar(
      "SELECT I.CODIGO_INDICE FROM VARNO_VEN.TABELA_PRECO T, VARNO_FIN.INDICE I\n"
      " WHERE TO_CHAR(T.NUMERO_TABELA) = :TABELA AND TO_CHAR(T.CODIGO_EMPRESA) = :EMPRESA\n"
      "   AND I.CODIGO_INDICE = T.CODIGO_INDICE",
      {{"TABELA", db::Value(texto(val("NUMERO_TABELA")).toStdString())},
       {"EMPRESA", db::Value(QString::number(empresa.asFloat(), 'f', 0).toStdString())}});
  // Zero stands for no index: the table was not found for this company, or it names no existing
  // index.
  IndiceDolarPedido = indice.isNull() ? 0 : indice.asFloat();
}

// Sets the flag that bloqueiaPedidoOrdemTransferencia reads, so it has to run first for the
// current order. One transfer order pointing to this order is enough.
void TF_DigitacaoPedidoDetalhe::verificaOrdemTransferencia() {
  v_gerado_automatico_ordem_transferencia =
      db::scalar("SELECT COUNT(1) FROM VARNO_PCP.ORDEM_TRANSFERENCIA WHERE TRANSF_SEQUENCIAL_PEDIDO = :P",
                 {{"P", val("SEQUENCIAL_PEDIDO")}})
          .asFloat() > 0;
}

void TF_DigitacaoPedidoDetalhe::bloqueiaPedidoOrdemTransferencia() {
  if (!v_gerado_automatico_ordem_transferencia) return;
  habilitaTudo(false);
  // habilitaTudo turned everything off, so the exit button is enabled again afterwards; in the
  // opposite order the user would be left without it.
  B_Sair->setEnabled(true);
  ui::prompts().information(QString::fromUtf8("Pedido Gerado Automaticamente através do processo de Ordem de "
                                              "Transferência. Somente é permitido visualizar os dados"));
}

}  // namespace varno::orders
