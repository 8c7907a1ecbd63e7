// The order editor's parties: the agent and the customer, their searches, and what a customer
// proposes for the order (payment condition, collection species) and checks (its addresses).
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// The agent's and the customer's fields and searches, to their handlers.
void TF_DigitacaoPedidoDetalhe::ligaPartes() {
  // Leaving either field runs its full check and load, and the search buttons call the same exit
  // handlers after a choice, so typing and searching share their rules.
  DBEdit1->onExit = [this](QWidget*) { DBEdit1Exit(); };
  DBEdit4->onExit = [this](QWidget*) { DBEdit4Exit(); };
  // The click handlers can end in ui::Abort, thrown by avisa, and an exception must not escape
  // from a plain Qt slot. Keep them on connectGuarded rather than on a bare connect.
  ui::connectGuarded(B_Cliente, &QToolButton::clicked, this, [this](bool) { B_ClienteClick(); });
  ui::connectGuarded(b_representante, &QToolButton::clicked, this, [this](bool) { b_representanteClick(); });
  // Remembers the customer as it was on entering the field. DBEdit4Exit and the methods it calls
  // compare this with the new code to tell a changed customer from the same one left again.
  DBEdit4->onEnter = [this](QWidget*) { vcodClienteAntigo = val("CODIGO_ENTIDADE_CLIENTE").asFloat(); };
}

// First checks that the user may work with the agent, by region in mode R or by sales team in mode
// E, then loads the agent's data into the order. A failed check throws through avisa, so nothing
// after it runs and the order's derived agent fields keep their former values.
void TF_DigitacaoPedidoDetalhe::DBEdit1Exit() {
  db::Dataset& p = pedido();
  const db::Value agente = val("CODIGO_ENTIDADE_REPRESENTANTE");
  // A code of zero counts as no agent, just like null, and leads to the branch that clears the
  // derived fields.
  const bool comAgente = !agente.isNull() && agente.asFloat() != 0;
  // The check is skipped when nothing in the order was changed or when the editor is being left,
  // so a user can look through an old order or close the form without being stopped by a warning.
  if (comAgente && forms::DadosAlterados(&p) && !sair && vFiltro_digitacao_pedido == "R") {
    // the agent serves the order's region (or some region) that the user may work with
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    // The user sees all regions only if the list form exists, its permission query is open and has
    // a row, and the flag in that row is not zero. If one of these is missing, the narrower rule
    // for the user's own regions applies.
    const bool todas = F_DigitacaoPedido && F_DigitacaoPedido->Q_VerificaPermissao.active() &&
                       !F_DigitacaoPedido->Q_VerificaPermissao.isEmpty() &&
                       F_DigitacaoPedido->Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    // A row comes back only when the agent and some user share a sales region. The conditions
    // added below narrow that to the current user, to the order's region, or to both.
    std::string sql =
        "SELECT R.CODIGO_REPRESENTANTE\n"
        "  FROM VARNO_FIN.REPRESENTANTE R, VARNO_VEN.ENTIDADE E, VARNO_FIN.REGIAO_REPRESENTANTE RR,\n"
        "       VARNO_FIN.REGIAO_USUARIO RU\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND RR.SEQUENCIAL_REGIAO_VENDA = RU.SEQUENCIAL_REGIAO_VENDA\n"
        "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE_REPRESENTANTE";
    // The parameter list grows together with the SQL text: a parameter is added only where its
    // condition is added, so the loop that binds them never names one that the statement lacks.
    db::ParamValues ps{{"CODIGO_ENTIDADE_REPRESENTANTE", agente}};
    if (!todas) sql += "\n   AND RU.USERNAME = USER";
    QString msg;
    QWidget* foco = nullptr;
    if (regiao != 0) {
      sql += "\n   AND RU.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA";
      ps.push_back({"SEQUENCIAL_REGIAO_VENDA", db::Value(regiao)});
      // Focus returns to the agent field only when the order has a region; without one, the
      // warning leaves the focus where it is.
      foco = DBEdit1;
      msg = todas ? QString::fromUtf8("Este representante não está relacionado com a região de venda ou \rnão há "
                                      "permissões na região de venda para o usuário ! ")
                  : QString::fromUtf8("Este representante não está relacionado com pelo a região de venda ou \rnão "
                                      "há permissões nas região de venda para o usuário ! ");
    } else {
      msg = QString::fromUtf8("Este representante não está relacionado com pelo menos uma região de venda ou \rnão "
                              "há permissões nas regiões de venda para o usuário ! ");
    }
    const bool achou = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql);
      for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
      q.open();
      return !q.isEmpty();
    });
    // avisa does not return. Q_Entidade, Agente_OK and the agent's name are not touched when the
    // check fails.
    if (!achou) avisa(ui::MsgKind::Warning, msg, foco);
  }
  if (comAgente && forms::DadosAlterados(&p) && !sair && vFiltro_digitacao_pedido == "E") {
    const QString equipe = txt(val("CODIGO_EQUIPE_VENDA"));
    // An empty team or the text 0 means that no team was chosen. The agent then passes if it
    // belongs to any team of the user; with a team given, it must belong to that one.
    const bool comEquipe = !equipe.isEmpty() && equipe != "0";
    std::string sql =
        "SELECT COUNT(1) FROM VARNO_VEN.ENTIDADE e, VARNO_FIN.REPRESENTANTE r, VARNO_VEN.EQUIPE_VENDA_MEMBRO m,\n"
        "       VARNO_VEN.EQUIPE_VENDA eqp, VARNO_VEN.EQUIPE_VENDA_USUARIO u\n"
        " WHERE e.codigo_entidade = :codigo_entidade_representante\n"
        "   AND r.id_entidade = e.id_entidade\n"
        "   AND m.codigo_representante = r.codigo_representante\n"
        "   AND eqp.id_equipe_venda = m.id_equipe_venda\n"
        "   AND u.id_equipe_venda = eqp.id_equipe_venda\n"
        "   AND u.username = USER";
    db::ParamValues ps{{"codigo_entidade_representante", agente}};
    if (comEquipe) {
      sql += "\n   AND eqp.codigo_equipe_venda = :codigo_equipe_venda";
      ps.push_back({"codigo_equipe_venda", db::Value(equipe.toStdString())});
    }
    // The count can exceed one when agent and user share several teams, so only zero is a refusal.
    if (db::scalar(sql, ps).asFloat() == 0)
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"),
            vRepresentanteDigitando ? nullptr : DBEdit1);
  }
  if (comAgente) {
    // The query is closed before the parameter changes and opened again, so that its rows are
    // those of the new agent. The Agente_OK test below reads this same result.
    Q_Entidade.close();
    Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(agente);
    Q_Entidade.open();
    // An entity that is not found gives a null id, which then goes through the lookups below;
    // Agente_OK becomes false further down because the query is empty.
    const db::Value id = Q_Entidade.isEmpty() ? db::Value() : Q_Entidade.fieldByName("ID_ENTIDADE").value();
    const db::Value rep =
        common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "ID_ENTIDADE", "", id);
    setVal("CODIGO_REPRESENTANTE", rep);
    const db::Value fantasia = common::RetornaValorCampo("VARNO_VEN.ENTIDADE", "FANTASIA", "ID_ENTIDADE", "", id);
    setVal("NOME_FANTASIA_REPRESENTANTE", fantasia.isNull() ? db::Value(std::string()) : fantasia);
    setVal("FORMA_PEDIDO",
           db::Value(txt(common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "VENDA_PADRAO", "CODIGO_REPRESENTANTE",
                                                   "", rep))
                         .toStdString()));
    // In mode E an order without a team takes the user's team for this agent. The team's exit
    // handler is called by hand because setting a field from code does not make the control lose
    // focus. A team already present is kept.
    if (txt(val("CODIGO_EQUIPE_VENDA")).isEmpty() && vFiltro_digitacao_pedido == "E") {
      setVal("CODIGO_EQUIPE_VENDA", db::Value(equipeVendaUsuario(*this, rep.asFloat()).toStdString()));
      dbEquipeVendaExit();
    }
  } else {
    // Without an agent the derived fields are cleared too, so the name and code of the previous
    // agent do not stay in the order.
    setVal("CODIGO_REPRESENTANTE", db::Value());
    setVal("NOME_FANTASIA_REPRESENTANTE", db::Value(std::string()));
    setVal("FORMA_PEDIDO", db::Value(std::string()));
  }
  Visualiza_Descontos();
  // This flag opens the way for avancaAposCliente, which does nothing while it is false. It needs
  // both an agent code and an entity row found for it.
  Agente_OK = comAgente && Q_Entidade.active() && !Q_Entidade.isEmpty();
  if (Agente_OK && common::EntidadeAtiva(Q_Entidade.fieldByName("ID_ENTIDADE").asFloat()) == 0)
    avisa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o "
                                                "Cadastro de Entidades! "));
}

// Customer exit: the customer must belong to the agent (and region); then its row,
// delivery places, region, payment condition and species are loaded or proposed.
void TF_DigitacaoPedidoDetalhe::DBEdit4Exit() {
  db::Dataset& p = pedido();
  // A blank field ends the exit early, with no check and no load. The customer's code and name are
  // cleared only while the dataset is being edited, since its fields are not written outside that
  // state.
  if (DBEdit4->text().trimmed().isEmpty()) {
    if (p.isEditing()) {
      setVal("CODIGO_CLIENTE", db::Value(std::string()));
      setVal("NOME_CLIENTE", db::Value(std::string()));
      v_UF_Cliente.clear();
    }
    return;
  }
  // Both are functions and not stored values because defineRegiaoAgenteCliente, called next, may
  // change the order; the test after it has to read the codes again.
  const auto agente = [&] { return val("CODIGO_ENTIDADE_REPRESENTANTE"); };
  const auto cliente = [&] { return val("CODIGO_ENTIDADE_CLIENTE"); };
  // The customer was given first, without an agent. The region and agent are settled here, before
  // the block below, which needs both codes.
  if (agente().isNull() && !cliente().isNull() && forms::DadosAlterados(&p)) defineRegiaoAgenteCliente();
  // Must be set before confereClienteDoAgente and carregaClienteEscolhido, which compare it with
  // the code remembered on entry.
  vcodClienteNovo = cliente().asFloat();
  if (!agente().isNull() && !cliente().isNull() && forms::DadosAlterados(&p)) {
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    // Throws when the customer is refused, so its data is loaded only after it has passed. The
    // region is read beforehand and handed to both steps, because the load may replace it in the
    // order.
    confereClienteDoAgente(regiao);
    if (!sair) {
      carregaClienteEscolhido(regiao);
      // The species type is known only after the load has proposed a species, so the panel's
      // visibility is decided here.
      ui_.pnlSituacaoPagamento->setVisible(txt(val("TIPO_ESPECIE_COBRANCA")) == "CT");
      ajustaPainelSituacaoCliente();
      avancaAposCliente();
    }
    atualizaBotaoFechar();
  }
  Visualiza_Descontos();
  // Only a real change of customer makes the credit limit count as not yet updated and searches
  // the default freight mode again. Leaving the field with the same code, say 120 before and 120
  // after, keeps both.
  if (vcodClienteAntigo != vcodClienteNovo) {
    vExecutouAtualizacaoLimiteCredCliente = false;
    buscaModalidadeFretePadrao();
  }
  if (!txt(cliente()).trimmed().isEmpty()) atualizaCreditoCliente();
  if (Cliente_OK) {
    // The entity is found through the customer's own code, because the activity test expects an
    // entity id and not the entity code shown in the field.
    const db::Value id =
        common::RetornaValorCampo("VARNO_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", "", val("CODIGO_CLIENTE"));
    if (!id.isNull() && common::EntidadeAtiva(id.asFloat()) == 0)
      avisa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar "
                                                  "o Cadastro de Entidades! "));
  }
}

// The customer belongs to the agent; by region, also to the order's region (the same customer
// again) or to one of the agent's regions (another customer).
void TF_DigitacaoPedidoDetalhe::confereClienteDoAgente(double regiao) {
  const std::string consulta = sql::kClienteDoRepresentante;
  // The base statement has these two parameters. A third, for the region, is added only in the
  // branch that also adds its condition to the SQL.
  db::ParamValues ps{{"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}, {"ENTIDADE_CLIENTE", val("CODIGO_ENTIDADE_CLIENTE")}};
  // Outside mode R the link between customer and agent is enough, and regions play no part.
  if (vFiltro_digitacao_pedido != "R") {
    if (db::scalar(consulta, ps).asFloat() == 0)
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Este Cliente não é deste Representante!"), DBEdit4);
    return;
  }
  bool achou;
  // Leaving the field again with the same customer holds it to the region already on the order.
  // With region 7, for example, the customer must be in region 7; a newly chosen customer may be
  // in any region of the agent, and the order then takes that one.
  if (regiao != 0 && vcodClienteAntigo == vcodClienteNovo) {
    ps.push_back({"REGIAO", db::Value(regiao)});
    achou = db::scalar(consulta + "\n   AND C.SEQUENCIAL_REGIAO_VENDA = :REGIAO", ps).asFloat() > 0;
  } else {
    // Fills key 2 of the shared IN table right before the statement that reads it. Other code here
    // uses the same key, so the two steps must stay together.
    regioesAgenteNaClausula(sql::kRegioesDoRepresentante, val("CODIGO_REPRESENTANTE"));
    achou = db::scalar(consulta +
                           "\n   AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN "
                           "WHERE CHAVE = 2)",
                       ps)
                .asFloat() > 0;
  }
  if (!achou) {
    // The field is cleared before the warning because avisa throws and nothing after it would run.
    DBEdit4->clear();
    avisa(ui::MsgKind::Warning,
          QString::fromUtf8(
              "Este Cliente não é deste Representante ou o Cliente não pertence a Região de Venda informada!"),
          DBEdit4);
  }
}

// The customer's row and what it proposes: region, category, price table, payment condition,
// species; then its addresses are checked. The exits run while proposing (category, species)
// leave the item entry to avancaAposCliente, which opens it once, after the address checks (each
// would open it, and that step again).
void TF_DigitacaoPedidoDetalhe::carregaClienteEscolhido(double regiao) {
  // Sets the flag for the length of this method and puts back the former value at its end, also
  // when a warning leaves by exception. Restoring the old value instead of false keeps an outer
  // postponement in force.
  struct Adia {
    bool& flag;
    const bool antes;
    explicit Adia(bool& f) : flag(f), antes(f) { flag = true; }
    ~Adia() { flag = antes; }
  } adia(adiaAvanco_);
  db::Dataset& p = pedido();
  // Comes first because the steps below read the customer's code from the order and Q_Cliente. The
  // order of the proposals matters too: the payment condition is filtered by the price table, and
  // the species by the payment condition.
  const bool temCliente = leClienteEscolhido();
  Visualiza_Descontos();
  Cliente_OK = true;
  abreLocalEntrega();
  // The region stays as it is only when the order already had one and the customer did not change;
  // in the other cases the order takes the customer's region.
  if (!(regiao != 0 && vcodClienteAntigo == vcodClienteNovo)) propoeRegiaoDoCliente();
  // Category proposal, among every category linked (an inactive one proposed is then
  // refused by the category exit)
  if (val("SEQUENCIAL_CATEGORIA_PEDIDO").isNull() || forms::DadosAlterados(&p)) propoeCategoria();
  // Price table, unless the customer takes it from a commercial section
  if (!temCliente || Q_Cliente.fieldByName("TEM_SECAO").asFloat() == 0) {
    // With no commercial section to choose, that step counts as done and the table can be proposed
    // at once. For a customer with sections, neither the flag nor the table is touched here.
    Secao_OK = true;
    if (val("NUMERO_TABELA").isNull() || forms::DadosAlterados(&p)) propoeTabela();
  }
  // Payment condition offered to the customer under the order's table
  if (val("CODIGO_CONDICAO_PAGAMENTO").isNull() || forms::DadosAlterados(&p)) propoeCondicao();
  // Collection species
  if (p.isEditing()) propoeEspecie();
  // The customer's and its entity's postal codes lead to a city with an IBGE code
  if (!val("CODIGO_CLIENTE").isNull()) verificaEnderecoCliente();
}

// The customer's entity and customer rows (the species is chosen again); false when the entity
// is no customer of the company.
bool TF_DigitacaoPedidoDetalhe::leClienteEscolhido() {
  const db::Value cliente = val("CODIGO_ENTIDADE_CLIENTE");
  // Cleared so that the species of the previous customer does not survive, and so that
  // propoeEspecie finds an empty field and makes its proposal.
  setVal("ID_ESPECIE_COBRANCA", db::Value());
  Q_Entidade.close();
  Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(cliente);
  Q_Entidade.open();
  Q_Cliente.close();
  Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(cliente);
  // The customer row is read for the order's company, so one entity can be a customer in one
  // company and not in another.
  Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
  Q_Cliente.open();
  // Looks at the code as well as at the row, since a row alone does not prove that there is a
  // customer. When it is false, the code and name become null and the credit limits are left as
  // they were.
  const bool temCliente = !Q_Cliente.isEmpty() && !Q_Cliente.fieldByName("CODIGO_CLIENTE").isNull();
  setVal("CODIGO_CLIENTE", temCliente ? Q_Cliente.fieldByName("CODIGO_CLIENTE").value() : db::Value());
  setVal("NOME_CLIENTE", temCliente ? Q_Cliente.fieldByName("NOME").value() : db::Value());
  v_UF_Cliente = temCliente ? txt(Q_Cliente.fieldByName("UF").value()) : QString();
  PageControl1->setTabVisible(PageControl1->indexOf(ui_.Tab_Exp), vUf_Cliente == "EX");
  if (temCliente) {
    exibeLimitesRede();
    ui_.Label20->setText(txt(Q_Cliente.fieldByName("TIPO_LIMITE_PEDIDO").value()) == "D"
                         ? QStringLiteral("Limite p/ Dia")
                         : QStringLiteral("Limite p/ Pedido"));
  }
  return temCliente;
}

// The order takes the customer's sales region (the user is told when it has none).
void TF_DigitacaoPedidoDetalhe::propoeRegiaoDoCliente() {
  const db::Value r = common::RetornaValorCampo("VARNO_FIN.CLIENTE", "SEQUENCIAL_REGIAO_VENDA", "CODIGO_CLIENTE", "",
                                                val("CODIGO_CLIENTE"));
  // avisa throws even for an information message. A customer without a region therefore leaves the
  // order's region unchanged and ends the load here, before category, table, condition and species
  // are proposed.
  if (r.isNull())
    avisa(ui::MsgKind::Information,
          QString::fromUtf8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                            "cliente ou informe uma região \r na tela de seleção de pedidos."));
  // The code and the description are written together so that the name on screen belongs to the
  // region stored.
  setVal("SEQUENCIAL_REGIAO_VENDA", r);
  setVal("REGIAO_VENDA",
         common::RetornaValorCampo("VARNO_FIN.REGIAO_VENDA", "DESCRICAO", "SEQUENCIAL_REGIAO_VENDA", "", r));
}

// The only category linked, or the default one, goes into a new order (or one without a category).
void TF_DigitacaoPedidoDetalhe::propoeCategoria() {
  // An empty statement means that there is nothing to propose; the flag at the end is still worked
  // out from the category already on the order.
  const QString sql = sqlCategorias(QString(), false);
  if (!sql.isEmpty()) {
    struct Cat {
      db::Value codigo, descricao;
      bool unica = false, padrao = false;
    };
    const std::optional<Cat> c = db::withQuery([&](db::Query& q) -> std::optional<Cat> {
      q.sql().setText(sql.toStdString());
      // The statement may contain either parameter, both or neither, so each one is looked up
      // before it is bound.
      if (q.params().find("REPRESENTANTE")) q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
      if (q.params().find("CLIENTE")) q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      // Different codes are counted, not rows, because the same category can come back more than
      // once. Rows 5, 5 give one code and count as the only category; rows 5, 8 give two, and then
      // the first row must carry the default mark.
      std::vector<QString> distintas;
      for (q.first(); !q.eof(); q.next()) {
        const QString k = txt(q.field(0).value());
        if (std::find(distintas.begin(), distintas.end(), k) == distintas.end()) distintas.push_back(k);
      }
      // The loop has run to the end, so the query goes back to the first row. The category and its
      // default mark are both read from that row.
      q.first();
      return Cat{q.field(0).value(), q.field(1).value(), distintas.size() == 1, q.field(2).asFloat() == 1};
    });
    // An existing order keeps the category it has; only a new order or an empty field takes the
    // proposal.
    if (c && (c->unica || c->padrao) && (inserindo() || val("SEQUENCIAL_CATEGORIA_PEDIDO").isNull())) {
      setVal("SEQUENCIAL_CATEGORIA_PEDIDO", c->codigo);
      setVal("DESCRICAO_CATEGORIA", c->descricao);
      // Runs the category's own checks, as if the user had left the field. The item entry does not
      // open from there because carregaClienteEscolhido holds adiaAvanco_ set.
      DBEdit3Exit();
    }
  }
  Categoria_OK = val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat() != 0;
}

// A new order goes to the first header field still missing, or, complete, to the item entry. Not
// while the editor saves or leaves: the entry would save the header again.
void TF_DigitacaoPedidoDetalhe::avancaAposCliente() {
  // Only a new order with an accepted agent moves on by itself; in an existing order the focus
  // stays where the user put it.
  if (!inserindo() || !Agente_OK) return;
  const std::pair<bool, QWidget*> ordem[] = {
      {Cliente_OK, DBEdit1},         {Secao_OK, DBEdit4},          {Categoria_OK, ui_.DBEdit9},
      {TabelaPreco_OK, ui_.DBEdit3},     {CondicaoPagamento_OK, ui_.DBEdit5}, {EspeciePagamento_OK, ui_.DBEdit6},
      {NotaDevolucao_Ok, ui_.DBEdit11},  {DataEntrega_OK, ui_.DBNotaDevolucao},
      {QuantidadePrevista_OK, edtQuantidadePrevista}};
  // The first flag that is false ends the search, even when its control cannot take the focus. The
  // item entry opens only if all nine flags are true.
  for (const auto& [ok, campo] : ordem)
    if (!ok) {
      if (podeFocar(campo)) campo->setFocus();
      return;
    }
  abreEntradaItens();
}

// Reads the conditions allowed for the customer's situation under the order's price table. A
// single one is filled in and locked; with several, the first one marked as principal is filled in
// and the field stays open; with none, nothing is written and the user must choose.
void TF_DigitacaoPedidoDetalhe::propoeCondicao() {
  // The table's price type decides the last filter: CA asks for a link between table and
  // condition, CO asks for at least one item price with that condition, and UN accepts any
  // condition the customer's situation allows.
  const std::string base =
      "SELECT P.CODIGO_CONDICAO_PAGAMENTO, P.DESCRICAO\n"
      "  FROM VARNO_FIN.CLIENTE C, VARNO_FIN.CONDICAO_SITUACAO S, VARNO_VEN.CONDICAO_PAGAMENTO P\n"
      " WHERE C.CODIGO_CLIENTE = :CLIENTE\n"
      "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
      "   AND P.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
      "   AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO T\n"
      "                WHERE T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "                  AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
      "                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
      "                    OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
      "                          WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "                            AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
      "                    OR T.TIPO_PRECO = 'UN'))";
  struct Linha {
    db::Value codigo, descricao;
  };
  // The rows are copied into a vector because the query lives only inside withQuery. The same
  // statement serves both readings, and the flag merely adds the condition on the principal mark.
  auto le = [&](bool principal) {
    return db::withQuery([&](db::Query& q) {
      q.sql().setText(base + (principal ? "\n   AND S.PRINCIPAL = 1" : ""));
      q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
      q.paramByName("NUMERO_TABELA").setValue(db::Value(txt(val("NUMERO_TABELA")).toStdString()));
      q.open();
      std::vector<Linha> r;
      for (q.first(); !q.eof(); q.next()) r.push_back({q.field(0).value(), q.field(1).value()});
      return r;
    });
  };
  // The statement returns only the code and description. The sequential number is looked up
  // separately and must be set, because propoeEspecie filters the species by it.
  auto preenche = [&](const Linha& l) {
    setVal("CODIGO_CONDICAO_PAGAMENTO", l.codigo);
    setVal("DESCRICAO_CONDICAO_PAGAMENTO", l.descricao);
    setVal("SEQUENCIAL_CONDICAO_PAGAMENTO",
           common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                     "CODIGO_CONDICAO_PAGAMENTO", "", l.codigo));
  };
  const std::vector<Linha> todas = le(false);
  // With a single choice there is nothing to decide, so the field is locked and the step marked as
  // done without running the field's exit.
  if (todas.size() == 1) {
    preenche(todas.front());
    setCampoHabilitado(ui_.DBEdit6, ui_.B_CondicaoPagamento, false);
    CondicaoPagamento_OK = true;
    return;
  }
  const std::vector<Linha> principais = le(true);
  if (!principais.empty()) preenche(principais.front());
  // Opens the field again, since a previous customer with a single condition may have left it
  // locked.
  setCampoHabilitado(ui_.DBEdit6, ui_.B_CondicaoPagamento, true);
}

// Writes a species and its display fields in one go so that they stay in step. It changes neither
// the enabled state of the field nor EspeciePagamento_OK; those belong to the caller.
void TF_DigitacaoPedidoDetalhe::preencheEspecie(const db::Value& id, const db::Value& descricao, const db::Value& tipo,
                                                 const db::Value& valida, const db::Value& minimo) {
  setVal("ID_ESPECIE_COBRANCA", id);
  setVal("DESCRICAO_ESPECIE_COBRANCA", descricao);
  setVal("TIPO_ESPECIE_COBRANCA", tipo);
  // The minimum instalment is shown only if the species enforces it, as Brazilian text: 1500.5
  // becomes 1.500,50. Otherwise the text says that there is none.
  if (txt(valida) == "1")
    setVal("DESCR_VALOR_MIN_PARCELA",
           db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(minimo.asFloat(), 'f', 2).toStdString()));
  else
    setVal("DESCR_VALOR_MIN_PARCELA", db::Value(std::string("Não há")));
}

// Works in two stages. The first looks for a species fixed by registration: the customer's only
// one, else the parameter's default search, else the agent's only one. The second reads the
// species permitted for the customer and the payment condition, and may replace the first result.
// A customer with two or more species goes straight to the second stage.
void TF_DigitacaoPedidoDetalhe::propoeEspecie() {
  db::Dataset& p = pedido();
  // A species fixed by the customer's (or agent's) registration, found by the row's
  // customer and agent codes (the fields show entity codes)
  const int especiesCliente = static_cast<int>(
      db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                 {{"CLIENTE", val("CODIGO_CLIENTE")}})
          .asInteger());
  // Puts the species in both the record and the control before calling the exit handler, then
  // makes the field read-only and disables its search, so the user cannot change a species fixed
  // by registration.
  auto fixa = [&](const db::Value& id) {
    setVal("ID_ESPECIE_COBRANCA", id);
    ui_.DBEdit11->setText(txt(id));
    DBEdit11Exit();
    ui_.DBEdit11->setReadOnly(true);
    ui_.B_EspeciePagamento->setEnabled(false);
  };
  if (especiesCliente == 1) {
    fixa(db::scalar("SELECT ID_ESPECIE_COBRANCA FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                    {{"CLIENTE", val("CODIGO_CLIENTE")}}));
  } else if (especiesCliente == 0 && par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) {
    bool ok = false;
    const double categoria = ui_.DBEdit3->text().toDouble(&ok);
    const double id = buscaEspecieCobrancaPadrao(val("CODIGO_EMPRESA").asFloat(), val("CODIGO_CLIENTE").asFloat(),
                                                 ok ? categoria : 0, val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
    setVal("ID_ESPECIE_COBRANCA", db::Value(id));
    if (const auto r = common::RetornaRegistro(
            "VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO, TIPO, VALIDA_MINIMO_PARCELAS, VALOR_MINIMO_PARCELA",
            "ID_ESPECIE_COBRANCA", "", db::Value(id))) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", r->byName("DESCRICAO").value());
      setVal("DESCR_VALOR_MIN_PARCELA",
             r->byName("VALIDA_MINIMO_PARCELAS").asString() == "1"
                 ? db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                 .toString(r->byName("VALOR_MINIMO_PARCELA").asFloat(), 'f', 2)
                                 .toStdString())
                 : db::Value(std::string("Não há")));
    }
    ui_.DBEdit11->setReadOnly(true);
    ui_.B_EspeciePagamento->setEnabled(false);
  } else if (especiesCliente == 0) {
    // The agent's species is fixed only when exactly one is registered. With two or more there is
    // no clear choice, and this stage leaves the field alone.
    const db::Value repres = val("CODIGO_REPRESENTANTE");
    if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE",
                   {{"REPRESENTANTE", repres}})
            .asFloat() == 1)
      fixa(db::scalar("SELECT ID_ESPECIE_COBRANCA FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES "
                      "WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE",
                      {{"REPRESENTANTE", repres}}));
  }
  // The customer's permitted species, one or a default one
  if (!(val("ID_ESPECIE_COBRANCA").isNull() || forms::DadosAlterados(&p)) || sair) return;
  // Reset before the list is read, so the number of defaults never comes from the previous
  // customer.
  especie_pagamento_cliente_padrao = 0;
  struct Especie {
    db::Value id, descricao, padrao, tipo, valida, minimo;
  };
  // Default rows come first because of the ORDER BY, with a null mark sorted as 0. The code below
  // relies on this when it takes lista.front() as the default species.
  const std::vector<Especie> lista = db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT E.ID_ESPECIE_COBRANCA, E.DESCRICAO, EC.PADRAO, E.TIPO, E.VALIDA_MINIMO_PARCELAS, "
        "E.VALOR_MINIMO_PARCELA\n"
        "  FROM VARNO_FIN.ESPECIE_COBRANCA E, VARNO_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
        " WHERE EC.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
        "   AND EC.CODIGO_CLIENTE = :CLIENTE\n"
        "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(E.ID_ESPECIE_COBRANCA, "
        ":SEQUENCIAL_CONDICAO_PAGAMENTO) = 1\n"
        " ORDER BY NVL(EC.PADRAO, 0) DESC");
    q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat()));
    q.open();
    std::vector<Especie> r;
    for (q.first(); !q.eof(); q.next())
      r.push_back({q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(),
                   q.field(4).value(), q.field(5).value()});
    return r;
  });
  // Counts different species and adds up the default marks. Three species with marks 1, 0, 0 give
  // a count of 3 and a total of 1, so the first row is the default.
  std::vector<QString> distintas;
  int totalPadrao = 0;
  for (const Especie& e : lista) {
    if (std::find(distintas.begin(), distintas.end(), txt(e.id)) == distintas.end()) distintas.push_back(txt(e.id));
    totalPadrao += static_cast<int>(e.padrao.asInteger());
  }
  especie_pagamento_cliente = static_cast<int>(distintas.size());
  especie_pagamento_cliente_padrao = totalPadrao;
  auto preencheLinha = [&](const Especie& e) { preencheEspecie(e.id, e.descricao, e.tipo, e.valida, e.minimo); };
  // One permitted species is filled in and locked, and its step is marked as done. The count is of
  // different ids, so repeated rows of one species still end here.
  if (especie_pagamento_cliente == 1) {
    preencheLinha(lista.front());
    setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, false);
    EspeciePagamento_OK = true;
    return;
  }
  // A total of exactly 1 means one clear default, which the sort has put first. With two defaults
  // the choice would depend on row order, so nothing is filled in.
  if (totalPadrao == 1) preencheLinha(lista.front());
  // The user may choose among several species only while the parameter for the automatic search is
  // off.
  setCampoHabilitado(ui_.DBEdit11, ui_.B_EspeciePagamento, par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 0);
  // Last resort: the customer has several species and no default, so the agent's registration is
  // asked, and it counts only when it names a single species.
  if (especie_pagamento_cliente > 1 && totalPadrao == 0) {
    const std::vector<Especie> doAgente = db::withQuery([&](db::Query& q) {
      q.sql().setText(
          "SELECT E.ID_ESPECIE_COBRANCA, E.DESCRICAO, E.TIPO, E.VALIDA_MINIMO_PARCELAS, E.VALOR_MINIMO_PARCELA\n"
          "  FROM VARNO_FIN.ESPECIE_COBRANCA E, VARNO_FIN.ESPECIE_COBRANCA_REPRES ECR\n"
          " WHERE ECR.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
          "   AND ECR.CODIGO_REPRESENTANTE = :REPRESENTANTE");
      q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
      q.open();
      std::vector<Especie> r;
      // This statement has no default column, so that member gets an empty value and the fields
      // after it are read one position earlier than in the customer's list.
      for (q.first(); !q.eof(); q.next())
        r.push_back({q.field(0).value(), q.field(1).value(), db::Value(), q.field(2).value(), q.field(3).value(),
                     q.field(4).value()});
      return r;
    });
    if (doAgente.size() == 1) preencheLinha(doAgente.front());
  }
}

// Follows the chain from postal code to city to IBGE code, first for the customer's entity and
// then for the customer row. Each warning throws, so the user sees only the first gap and meets
// the next one after mending it.
void TF_DigitacaoPedidoDetalhe::verificaEnderecoCliente() {
  const auto cidade = [](const db::Value& id, const db::Value& desc) {
    return QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: ") +
           txt(id) + " - " + txt(desc);
  };
  struct Endereco {
    db::Value cep, idCidade, descricao, ibge;
  };
  // Runs one of the two statements for the current customer and copies the row out before the
  // query ends. No row gives an empty result, and that check is then skipped.
  auto le = [&](const std::string& sql, const char* param) {
    return db::withQuery([&](db::Query& q) -> std::optional<Endereco> {
      q.sql().setText(sql);
      q.paramByName(param).setValue(val("CODIGO_CLIENTE"));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      q.last();
      return Endereco{q.fieldByName("CEP").value(), q.fieldByName("ID_CIDADE").value(),
                      q.fieldByName("DESCRICAO").value(), q.fieldByName("CODIGO_MUNICIPIO_IBGE").value()};
    });
  };
  // The customer's own entity (by the customer row's link, not by comparing an entity
  // code with a customer code: the two are different numbers).
  if (const auto e = le("SELECT E.CODIGO_ENTIDADE, E.CEP, CI.ID_CIDADE, CI.DESCRICAO, CI.CODIGO_MUNICIPIO_IBGE\n"
                        "  FROM VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE CL, VARNO_FIN.CEP CE, VARNO_FIN.CIDADE CI\n"
                        " WHERE CL.ID_ENTIDADE = E.ID_ENTIDADE\n"
                        "   AND E.CEP = CE.CEP (+)\n"
                        "   AND CE.CODIGO_CIDADE = CI.ID_CIDADE (+)\n"
                        "   AND CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
                        "CODIGO_CLIENTE")) {
    // The outer joins keep the row when the postal code or the city is missing, so the tests can
    // tell which link is broken. They must go in this order: without a postal code the city is
    // null as well, and the wrong record would be named.
    if (e->cep.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não "
                                                    "informado!"));
    if (e->idCidade.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da "
                                                    "entidade do cliente!\rCEP: ") +
                                      txt(e->cep));
    if (e->ibge.isNull()) avisa(ui::MsgKind::Warning, cidade(e->idCidade, e->descricao));
  }
  if (const auto c = le("SELECT CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL, CE.CEP, CI.ID_CIDADE, CI.DESCRICAO,\n"
                        "       CI.CODIGO_MUNICIPIO_IBGE\n"
                        "  FROM VARNO_FIN.CLIENTE CL, VARNO_FIN.CEP CE, VARNO_FIN.CIDADE CI\n"
                        " WHERE CL.CEP = CE.CEP (+)\n"
                        "   AND CE.CODIGO_CIDADE = CI.ID_CIDADE (+)\n"
                        "   AND CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
                        "CODIGO_CLIENTE")) {
    // The same three tests on the postal code route of the customer row. It is a separate
    // registration from the entity, so one can be complete while the other is not.
    if (c->cep.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do "
                                                    "cliente não informado!"));
    if (c->idCidade.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP do "
                                                    "cliente!\rCEP: ") +
                                      txt(c->cep));
    if (c->ibge.isNull()) avisa(ui::MsgKind::Warning, cidade(c->idCidade, c->descricao));
  }
}

void TF_DigitacaoPedidoDetalhe::B_ClienteClick() {
  // Moving the focus into the field runs its onEnter, which remembers the current customer before
  // the search can replace it.
  DBEdit4->setFocus();
  const QString base = QStringLiteral(
      "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", E.NOME \"Razão Social\",\n"
      "       E.CGC \"CNPJ\"\n"
      "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.CLIENTE C, VARNO_FIN.CLIENTE_REPRESENTANTE CR\n"
      " WHERE C.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE");
  const QString atual = QStringLiteral("\n   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL");
  QString sql = base;
  bool porRegiaoComAgente = false;
  // Outside mode R the list is narrowed only when the order has an agent; without one, every
  // customer linked to some agent is offered.
  if (vFiltro_digitacao_pedido != "R") {
    if (!val("CODIGO_REPRESENTANTE").isNull())
      sql += atual + "\n   AND CR.CODIGO_REPRESENTANTE = " + inteiro(val("CODIGO_REPRESENTANTE"));
  } else if (!val("CODIGO_ENTIDADE_REPRESENTANTE").isNull()) {
    porRegiaoComAgente = true;
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    // The codes enter the text through inteiro, which writes them as whole numbers without
    // decimals. Only links that have not been excluded count.
    sql += atual + "\n   AND CR.CODIGO_REPRESENTANTE = " + inteiro(val("CODIGO_REPRESENTANTE"));
    if (regiao != 0) {
      sql += "\n   AND C.SEQUENCIAL_REGIAO_VENDA = " + inteiro(db::Value(regiao));
    } else {
      // Without a region on the order, the list covers all regions of the agent. The regions go
      // into key 2 of the IN table before pesquisa runs the statement that reads it.
      regioesAgenteNaClausula(
          "SELECT SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.REGIAO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = "
          ":REPRESENTANTE",
          val("CODIGO_REPRESENTANTE"));
      sql += "\n   AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2)";
    }
  }
  sql += "\n ORDER BY 2";
  const db::Value v = pesquisa(QStringLiteral("Cliente"), sql, 1, 2, 3, {});
  // A null result leaves the order as it was, and no check is run.
  if (v.isNull()) return;
  escolhe("CODIGO_ENTIDADE_CLIENTE", v);
  // With an agent in mode R the choice goes through the same checks as a typed customer. In the
  // other cases the region and agent are first worked out from the customer.
  if (porRegiaoComAgente) DBEdit4Exit();
  else defineRegiaoAgenteCliente();
}

void TF_DigitacaoPedidoDetalhe::b_representanteClick() {
  DBEdit1->setFocus();
  QString sql;
  db::ParamValues parametros;
  bool comCliente = false;
  // Outside mode R the agents offered are those in the user's teams, the same rule that
  // DBEdit1Exit applies to a typed agent in mode E.
  if (vFiltro_digitacao_pedido != "R") {
    sql = QStringLiteral(
        "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", R.NOME_FANTASIA \"Nome Fantasia\", R.RAZAO_SOCIAL \"Razão "
        "Social\"\n"
        "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.REPRESENTANTE R, VARNO_VEN.EQUIPE_VENDA_MEMBRO M,\n"
        "       VARNO_VEN.EQUIPE_VENDA EQP, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND EQP.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
        "   AND U.ID_EQUIPE_VENDA = EQP.ID_EQUIPE_VENDA\n"
        "   AND U.USERNAME = USER");
    const QString equipe = txt(val("CODIGO_EQUIPE_VENDA")).trimmed();
    double codigoEquipe = 0;
    if (!equipe.isEmpty() && equipe != "0") {
      // the code goes to the dialog as a bound value, never as the field's text
      sql += "\n   AND EQP.CODIGO_EQUIPE_VENDA = :CODIGO_EQUIPE_VENDA";
      // A team value that does not convert to a number becomes -1, so the list comes out empty
      // instead of showing the agents of all teams.
      if (!val("CODIGO_EQUIPE_VENDA").toFloat(codigoEquipe)) codigoEquipe = -1;  // no team has such a code
      parametros.push_back({"CODIGO_EQUIPE_VENDA", db::Value(codigoEquipe)});
    }
    // Tells the end of the method to check the customer again for the new agent. In mode R this is
    // asked for only when the order already has a customer.
    comCliente = true;
  } else {
    const bool todas = F_DigitacaoPedido && F_DigitacaoPedido->Q_VerificaPermissao.active() &&
                       !F_DigitacaoPedido->Q_VerificaPermissao.isEmpty() &&
                       F_DigitacaoPedido->Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    sql = QStringLiteral(
        "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Nome Fantasia\"\n"
        "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.REPRESENTANTE R, VARNO_FIN.REGIAO_REPRESENTANTE RR,\n"
        "       VARNO_FIN.REGIAO_VENDA RV, VARNO_FIN.REGIAO_USUARIO RU\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND RV.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA\n"
        "   AND RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA");
    // Without the permission to see all orders, only regions linked to the current user count, as
    // in DBEdit1Exit.
    if (!todas) sql += "\n   AND RU.USERNAME = USER";
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    if (regiao != 0) sql += "\n   AND RR.SEQUENCIAL_REGIAO_VENDA = " + inteiro(db::Value(regiao));
    if (!val("CODIGO_ENTIDADE_CLIENTE").isNull()) {
      comCliente = true;
      // Keeps only agents with a current link to the customer already on the order, so the choice
      // does not lead to a pair that the customer check would refuse for lack of a link.
      sql += QStringLiteral(
                 "\n   AND EXISTS (SELECT 1 FROM VARNO_FIN.CLIENTE_REPRESENTANTE CR, VARNO_FIN.CLIENTE CL, "
                 "VARNO_VEN.ENTIDADE EC\n"
                 "                WHERE CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                 "                  AND CL.CODIGO_CLIENTE = CR.CODIGO_CLIENTE AND EC.ID_ENTIDADE = CL.ID_ENTIDADE\n"
                 "                  AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n"
                 "                  AND EC.CODIGO_ENTIDADE = ") +
             inteiro(val("CODIGO_ENTIDADE_CLIENTE")) + ")";
    }
  }
  const db::Value v = pesquisa(QStringLiteral("Agente"), sql, 1, 2, 3, parametros);
  if (v.isNull()) return;
  escolhe("CODIGO_ENTIDADE_REPRESENTANTE", v);
  // The agent goes first because it sets CODIGO_REPRESENTANTE, which the customer check reads. If
  // the agent is refused, the exception also prevents the customer step.
  DBEdit1Exit();
  if (comCliente) DBEdit4Exit();
}

}  // namespace varno::orders
