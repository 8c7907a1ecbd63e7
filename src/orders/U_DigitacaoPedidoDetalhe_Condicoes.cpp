// The order editor's terms: category, price table, payment condition and collection species,
// their exits and searches.
#include "orders/U_DigitacaoPedidoDetalhe_Interno.h"

namespace varno::orders {

using namespace detalhe;

// The terms' fields and searches (category, price table, payment condition, species), to their handlers.
void TF_DigitacaoPedidoDetalhe::ligaCondicoes() {
  // A field's exit runs its check directly. Each search button further down ends by calling the
  // same exit method once a value is picked, so a typed code and a searched one go through the
  // same validation.
  ui_.DBEdit11->onExit = [this](QWidget*) { DBEdit11Exit(); };
  ui_.DBEdit3->onExit = [this](QWidget*) { DBEdit3Exit(); };
  ui_.DBEdit6->onExit = [this](QWidget*) { DBEdit6Exit(); };
  ui_.DBEdit5->onExit = [this](QWidget*) { DBEdit5Exit(); };
  ui::connectGuarded(ui_.B_EspeciePagamento, &QToolButton::clicked, this, [this](bool) { B_EspeciePagamentoClick(); });
  ui::connectGuarded(ui_.B_Categoria, &QToolButton::clicked, this, [this](bool) { B_CategoriaClick(); });
  ui::connectGuarded(ui_.B_CondicaoPagamento, &QToolButton::clicked, this,
                     [this](bool) { B_CondicaoPagamentoClick(); });
  ui::connectGuarded(ui_.B_TabelaPreco, &QToolButton::clicked, this, [this](bool) { B_TabelaPrecoClick(); });
}

// Checks the collection species in order: a blank field clears the texts, a missing or unchanged
// value returns, then the species is looked up against the payment condition and against the
// customer or agent. EspeciePagamento_OK is raised only after those steps, so the early returns
// leave it as it was.
void TF_DigitacaoPedidoDetalhe::DBEdit11Exit() {
  db::Dataset& p = pedido();
  // Only the texts derived from the species are cleared, and only while the dataset is in edit
  // mode. The method stops here, so the card panel keeps its current visibility.
  if (ui_.DBEdit11->text().trimmed().isEmpty()) {
    if (p.isEditing()) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", db::Value(""));
      setVal("TIPO_ESPECIE_COBRANCA", db::Value(""));
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(""));
    }
    return;
  }
  const db::Value especie = val("ID_ESPECIE_COBRANCA");
  // An id of 0 counts as no species, just like null. When DadosAlterados reports no change the
  // queries are skipped, so merely tabbing through the field costs nothing.
  if (especie.isNull() || especie.asFloat() == 0 || !forms::DadosAlterados(&p)) return;
  const double condicao = val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat();
  // Whether a species is permitted depends on the payment condition, so with no condition chosen
  // this lookup is skipped. Description, type and minimum then keep their present values, but the
  // customer or agent check below still runs.
  if (condicao > 0) {
    // The condition goes into the filter as text, so it is formatted with no decimals and no
    // exponent: 1234567 stays "1234567", where the default number format would give "1.23457e+06".
    const auto r = common::RetornaRegistro(
        "VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO, TIPO, VALIDA_MINIMO_PARCELAS, VALOR_MINIMO_PARCELA",
        "ID_ESPECIE_COBRANCA",
        "VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(ID_ESPECIE_COBRANCA, " +
            QString::number(condicao, 'f', 0).toStdString() + ") = 1",
        especie);
    // No row means either an unknown species or one the package function refuses for this
    // condition. The lines after this block dereference r, so they depend on avisa not returning
    // from here.
    if (!r) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", db::Value(""));
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(""));
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Essa Espécie Cobrança não localizada ou não permitida para a Condição de Pagamento!"));
    }
    const db::Params& reg = *r;
    setVal("DESCRICAO_ESPECIE_COBRANCA", reg.byName("DESCRICAO").value());
    setVal("TIPO_ESPECIE_COBRANCA", reg.byName("TIPO").value());
    // The minimum installment is kept as display text, not as a number. With Brazilian formatting
    // 1500.5 becomes "1.500,50"; when the species does not enforce a minimum, a fixed text takes
    // its place.
    if (reg.byName("VALIDA_MINIMO_PARCELAS").asString() == "1")
      setVal("DESCR_VALOR_MIN_PARCELA",
             db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil)
                           .toString(reg.byName("VALOR_MINIMO_PARCELA").asFloat(), 'f', 2)
                           .toStdString()));
    else
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(std::string("Não há")));
  }
  // Ownership is checked only when the parameter is 0. At 1, DBEdit3Exit fills in the species
  // itself. A nonzero especie_pagamento_cliente selects the customer's link table, otherwise the
  // agent's is used, the same choice B_EspeciePagamentoClick makes for its list.
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 0) {
    if (especie_pagamento_cliente != 0) {
      if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE\n"
                     " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CODIGO_CLIENTE = :CLIENTE",
                     {{"ID_ESPECIE_COBRANCA", especie}, {"CLIENTE", val("CODIGO_CLIENTE")}})
              .asFloat() == 0)
        avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente!"));
    } else if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES\n"
                          " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CODIGO_REPRESENTANTE = :REPRESENTANTE",
                          {{"ID_ESPECIE_COBRANCA", especie}, {"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}})
                   .asFloat() == 0) {
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Espécie Cobrança não é deste Representante!"));
    }
  }
  EspeciePagamento_OK = true;
  // The type is read back from the order rather than from the lookup, so it is available even when
  // the lookup was skipped for lack of a condition. "CT" is the code the species search labels as
  // credit card.
  const bool cartao = txt(val("TIPO_ESPECIE_COBRANCA")) == "CT";
  ui_.pnlSituacaoPagamento->setVisible(cartao);
  // The initial text is written only over a null, so a card situation already recorded on the
  // order survives another pass through this field.
  if (cartao && p.isEditing() && val("DESCRICAO_CARTAO_SITUACAO").isNull())
    setVal("DESCRICAO_CARTAO_SITUACAO", db::Value(std::string("Aguardando geração do link.")));
  ajustaPainelSituacaoCliente();
  avancaSeCompleto();
  if (podeFocar(ui_.CheckBox1)) ui_.CheckBox1->setFocus();
}

// The categories of the agent, the customer or both, by FILTRO_CATEGORIA_PEDIDO (only active
// ones unless `ativas` is off); extra is added to each part's conditions. Empty for an unknown filter.
QString TF_DigitacaoPedidoDetalhe::sqlCategorias(const QString& extra, bool ativas) const {
  // The active condition and extra are appended to both SELECTs, so each half of a UNION is
  // restricted in the same way. Both are written against the alias CP, which the two halves share.
  const QString ativa = ativas ? QStringLiteral("\n   AND CP.ATIVA = 1") : QString();
  // The column order is a contract: the ORDER BY clauses below use positions, and UNION needs both
  // halves to match. DEFAULT is quoted because it is a reserved word in Oracle. The constant 'R'
  // marks rows that come from the agent.
  const QString agente = QStringLiteral(
      "SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", CP.DESCRICAO \"Descrição\", CPR.\"DEFAULT\" \"Padrão\",\n"
      "       CP.CATEGORIA_DEFAULT, CP.FATURAMENTO_PRODUTO_FALTA, 'R' TIPO\n"
      "  FROM VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.CATEGORIA_PEDIDO_REPRESENTANTE CPR\n"
      " WHERE CPR.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "   AND CPR.CODIGO_REPRESENTANTE = :REPRESENTANTE") + ativa + extra;
  // Same columns as the agent's half, with 'C' as the origin. Because the origin differs, UNION
  // does not merge a category linked to both agent and customer; it comes back once for each.
  const QString cliente = QStringLiteral(
      "SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", CP.DESCRICAO \"Descrição\", CPC.\"DEFAULT\" \"Padrão\",\n"
      "       CP.CATEGORIA_DEFAULT, CP.FATURAMENTO_PRODUTO_FALTA, 'C' TIPO\n"
      "  FROM VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.CATEGORIA_PEDIDO_CLIENTE CPC\n"
      " WHERE CPC.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "   AND CPC.CODIGO_CLIENTE = :CLIENTE") + ativa + extra;
  // The filter also decides which bind names appear in the text: 0 has only :REPRESENTANTE, 1 only
  // :CLIENTE, 2 and 3 have both. Callers must allow for the absent one.
  switch (vFiltroCategoriaVenda) {
    case 0: return agente + "\n ORDER BY 3 DESC, 4 DESC";
    case 1: return cliente + "\n ORDER BY 3 DESC, 4 DESC";
    // Sorting the origin in descending order puts 'R' before 'C', so the agent's categories come
    // first, and within each origin the ones with the higher default flag lead.
    case 2: return agente + "\nUNION\n" + cliente + "\n ORDER BY 6 DESC, 3 DESC, 4 DESC";
    // Same rows as filter 2, but the ascending origin puts the customer's categories ahead of the
    // agent's.
    case 3: return agente + "\nUNION\n" + cliente + "\n ORDER BY 6, 3 DESC, 4 DESC";
    // Callers test for the empty text: DBEdit3Exit then treats the category as not found, and
    // B_CategoriaClick opens no search.
    default: return QString();
  }
}

// Validates the category and refreshes what hangs on it: tabs, description, customer credit,
// return note panel, Q_Categoria and the SEFAZ box. It can also choose the collection species,
// which depends on the category as well.
void TF_DigitacaoPedidoDetalhe::DBEdit3Exit() {
  db::Dataset& p = pedido();
  if (ui_.DBEdit3->text().trimmed().isEmpty()) {
    if (p.isEditing()) setVal("DESCRICAO_CATEGORIA", db::Value(std::string()));
    return;
  }
  const db::Value categoria = val("SEQUENCIAL_CATEGORIA_PEDIDO");
  // Read once, before the setVal calls below write to the same dataset, and used again at the end.
  // Both blocks therefore act on the state the method was entered with.
  const bool mudou = forms::DadosAlterados(&p);
  if (!categoria.isNull() && categoria.asFloat() != 0 && mudou) {
    configuraAbasCategoria();
    // Only active categories give a description, so an inactive one shows blank text here even
    // though its code remains in the field.
    const db::Value desc = common::RetornaValorCampo("VARNO_VEN.CATEGORIA_PEDIDO", "DESCRICAO",
                                                     "SEQUENCIAL_CATEGORIA_PEDIDO", "ativa = 1", categoria);
    setVal("DESCRICAO_CATEGORIA", desc.isNull() ? db::Value(std::string()) : desc);
    const QString sql = sqlCategorias(QStringLiteral("\n   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = :PEDIDO"));
    bool achou = false;
    double falta = 0;
    if (!sql.isEmpty()) {
      db::withQuery([&](db::Query& q) {
        q.sql().setText(sql.toStdString());
        // The query has only the binds that the filter put in it, so each is looked up before it
        // is set. PEDIDO needs no such test, since it comes from the extra condition added just
        // above.
        if (q.params().find("REPRESENTANTE")) q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
        if (q.params().find("CLIENTE")) q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
        q.paramByName("PEDIDO").setValue(categoria);
        q.open();
        achou = !q.isEmpty();
        if (achou) falta = q.fieldByName("FATURAMENTO_PRODUTO_FALTA").asFloat();
      });
    }
    // The flag is stored well before the warning further down, so a category that was not found is
    // already recorded as not OK when the message appears.
    Categoria_OK = achou;
    atualizaCreditoCliente();
    // Only a category whose FATURAMENTO_PRODUTO_FALTA is 1 asks for a return note: the panel opens
    // and its flag drops to false. Any other value clears the note and marks the step as
    // satisfied. A category not found also takes this path, because falta starts at 0.
    if (falta != 1) {
      setVal("NOTA_DEVOLUCAO", db::Value());
      pnlNotaDevolucao->hide();
      NotaDevolucao_Ok = true;
    } else {
      pnlNotaDevolucao->show();
      NotaDevolucao_Ok = false;
    }
    if (!achou)
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou "
                              "Representante, ou se está ativa!"),
            ui_.DBEdit3);
    // The query is closed and opened again so that its rows belong to the new category; changing
    // the parameter alone would leave the previous result loaded.
    Q_Categoria.close();
    Q_Categoria.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(categoria);
    Q_Categoria.open();
    ui_.gbConsultaSefaz->setVisible(ativaConsultaSEFAZ(categoria.asFloat()));
    avancaSeCompleto();
  }
  // These two run even when the category is unchanged or zero; only a blank field skips them,
  // through the return at the top.
  exibeNumeracaoReservada();
  ajustaAlturaCabecalho();
  // With the parameter at 1 the species is derived from company, customer, category and payment
  // condition. The field and its search button are then locked, so the user cannot replace the
  // derived value.
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 1 && mudou) {
    const double id = buscaEspecieCobrancaPadrao(val("CODIGO_EMPRESA").asFloat(), val("CODIGO_CLIENTE").asFloat(),
                                                 val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat(),
                                                 val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
    setVal("ID_ESPECIE_COBRANCA", db::Value(id));
    const db::Value d =
        common::RetornaValorCampo("VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", "", db::Value(id));
    setVal("DESCRICAO_ESPECIE_COBRANCA", d.isNull() ? db::Value(std::string()) : d);
    ui_.DBEdit11->setReadOnly(true);
    ui_.B_EspeciePagamento->setEnabled(false);
  }
}

// Turns the typed condition code into the sequence the order stores, then checks it against the
// customer's situation, its installments and the price table. CondicaoPagamento_OK is raised only
// at the end.
void TF_DigitacaoPedidoDetalhe::DBEdit6Exit() {
  db::Dataset& p = pedido();
  const QString texto = ui_.DBEdit6->text().trimmed();
  if (texto.isEmpty()) {
    // The sequence is cleared along with the description because the species check and the species
    // search read it; a leftover value would keep filtering by a condition the user has erased.
    if (p.isEditing()) {
      setVal("DESCRICAO_CONDICAO_PAGAMENTO", db::Value(std::string()));
      setVal("SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value());
    }
    return;
  }
  const db::Value codigo = val("CODIGO_CONDICAO_PAGAMENTO");
  // The user works with the code, while the link tables use the sequence. An unknown code gives a
  // null sequence.
  const db::Value seq = common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                                  "CODIGO_CONDICAO_PAGAMENTO", "", codigo);
  // A typed "0" that matches no condition is treated as no choice and leaves without a message. If
  // a condition with code 0 does exist, it is validated like the others.
  if ((seq.isNull() && texto == "0") || !forms::DadosAlterados(&p)) return;
  const db::Value desc = common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "DESCRICAO",
                                                   "CODIGO_CONDICAO_PAGAMENTO", "", codigo);
  setVal("DESCRICAO_CONDICAO_PAGAMENTO", desc.isNull() ? db::Value(std::string()) : desc);
  setVal("SEQUENCIAL_CONDICAO_PAGAMENTO", seq);
  // The condition must be linked to the customer's situation, have at least one installment, and
  // be valid for the order's company; a null company on the link means all companies. With a null
  // sequence the count is 0, since SQL equality never matches null, so an unknown code is reported
  // here.
  if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.CONDICAO_SITUACAO S, VARNO_FIN.CLIENTE C\n"
                 " WHERE S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
                 "   AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                 "   AND C.CODIGO_CLIENTE = :CLIENTE\n"
                 "   AND EXISTS (SELECT 1 FROM VARNO_VEN.PARCELA_CONDICAO PC\n"
                 "                WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
                 "   AND (S.CODIGO_EMPRESA IS NULL OR S.CODIGO_EMPRESA = :CODIGO_EMPRESA)",
                 {{"SEQUENCIAL_CONDICAO_PAGAMENTO", seq},
                  {"CLIENTE", val("CODIGO_CLIENTE")},
                  {"CODIGO_EMPRESA", val("CODIGO_EMPRESA")}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Error, QString::fromUtf8("Esta Condição de Pagamento não é autorizada para este Cliente!"));
  // Looks for installments by the typed code, without the customer and company restrictions of the
  // previous query, so this message concerns the condition alone.
  if (db::scalar("SELECT COUNT(1) FROM VARNO_VEN.PARCELA_CONDICAO P, VARNO_VEN.CONDICAO_PAGAMENTO C\n"
                 " WHERE P.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                 "   AND C.Codigo_Condicao_Pagamento = :CODIGO_CONDICAO_PAGAMENTO",
                 {{"CODIGO_CONDICAO_PAGAMENTO", db::Value(texto.toStdString())}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Esta Condição de Pagamento não possui parcelas cadastradas !"));
  // How the table must support the condition depends on its price type: 'CA' needs a row in
  // TABELA_PRECO_CONDICAO, 'CO' needs at least one item priced for the condition, and 'UN' accepts
  // any condition. B_CondicaoPagamentoClick filters by the same three cases, so a change to one
  // belongs in both.
  if (db::scalar("SELECT COUNT(1) FROM VARNO_VEN.TABELA_PRECO T\n"
                 " WHERE T.NUMERO_TABELA = :NUMERO_TABELA\n"
                 "   AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
                 "           WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
                 "             AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
                 "     OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
                 "           WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
                 "             AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
                 "     OR T.TIPO_PRECO = 'UN')",
                 {{"NUMERO_TABELA", db::Value(txt(val("NUMERO_TABELA")).toStdString())},
                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", seq}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Warning,
          QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"));
  CondicaoPagamento_OK = true;
  avancaSeCompleto();
  Visualiza_Descontos();
  atualizaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::B_EspeciePagamentoClick() {
  ui_.DBEdit11->setFocus();
  // With a nonzero parameter the button only moves the focus, and the user gets no list to pick
  // from.
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) return;
  const bool doCliente = especie_pagamento_cliente != 0;
  const QString condicao = QString::number(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat(), 'f', 0);
  // Ids are written into the text instead of being bound, because the same SQL is wrapped in a
  // count and then handed to pesquisa with an empty last argument. DECODE ends with C.TIPO, so a
  // type without a label shows its raw code.
  const QString sql =
      QStringLiteral(
          "SELECT DISTINCT C.DESCRICAO \"Descrição\", C.ID_ESPECIE_COBRANCA \"Código\",\n"
          "       DECODE(C.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista',\n"
          "              'CT', 'Cartão de Crédito', C.TIPO) \"Tipo\"\n"
          "  FROM VARNO_FIN.ESPECIE_COBRANCA C, ") +
      (doCliente ? QStringLiteral("VARNO_FIN.ESPECIE_COBRANCA_CLIENTE X\n WHERE X.CODIGO_CLIENTE = ") +
                       QString::number(val("CODIGO_CLIENTE").asFloat(), 'f', 0)
                 : QStringLiteral("VARNO_FIN.ESPECIE_COBRANCA_REPRES X\n WHERE X.CODIGO_REPRESENTANTE = ") +
                       QString::number(val("CODIGO_REPRESENTANTE").asFloat(), 'f', 0)) +
      QStringLiteral(
          "\n   AND X.ID_ESPECIE_COBRANCA = C.ID_ESPECIE_COBRANCA\n"
          "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(C.ID_ESPECIE_COBRANCA, ") +
      condicao + ") = 1";
  // Counts the rows of the very same query first, so an empty list is explained in terms of the
  // customer or the agent.
  if (db::scalar("SELECT COUNT(1) FROM (" + sql.toStdString() + ")").asFloat() == 0)
    avisa(ui::MsgKind::Warning,
          doCliente ? QString::fromUtf8("As Espécies de Cobrança permitidas neste Cliente não estão cadastradas na "
                                        "Condição, verifique!")
                    : QString::fromUtf8("As Espécies de Cobrança permitidas neste Representante não estão "
                                        "cadastradas na Condição, verifique!"));
  // Column order matters to these numbers: the code is the second column here and the first in the
  // category search, and the arguments are 2, 1 here against 1, 2 there.
  const db::Value v = pesquisa(QString::fromUtf8("Espécie Cobrança"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  if (!pedido().isEditing()) pedido().edit();
  setVal("ID_ESPECIE_COBRANCA", v);
  // The value was set by code, so the exit check is called directly instead of waiting for the
  // user to leave the field.
  DBEdit11Exit();
}

// The list's quantity modes, the order's table columns and the item grid columns
// follow the table's negotiated quantity and sold-unit variation.
void TF_DigitacaoPedidoDetalhe::aplicaModoTabela(const db::Value& tipoQtde, const db::Value& variacao) {
  // The two modes exclude each other and both require a variation of exactly 1: "P" with 1 turns
  // on the mix mode, "I" with 1 the per-item mode, and any other pair turns both off.
  const QString tipo = txt(tipoQtde);
  const double var = variacao.asFloat();
  // The list form may be absent; the order's columns and the grid are still updated without it.
  if (F_DigitacaoPedido) {
    F_DigitacaoPedido->vExibirQtdeNegociadaMixProduto = tipo == "P" && var == 1;
    F_DigitacaoPedido->vQtdeNegociadaPorItem = tipo == "I" && var == 1;
  }
  setVal("TIPO_QTDE_NEGOCIADA", tipoQtde);
  setVal("VARIACAO_UNIDADE_VENDIDA", variacao);
  // "Nº Itens" (the units sold, QUANTIDADE_ITEM_FATOR) and "Preço Mínimo"
  for (const char* campo : {"QUANTIDADE_ITEM_FATOR", "PRECO_MINIMO"}) {
    const int i = cxGridItens->columnOf(QString::fromUtf8(campo));
    // A grid without this column is accepted, and the loop goes on to the next one.
    if (i < 0) continue;
    // The column is a local copy, so the new visibility takes effect only through setColumn.
    ui::GridColumn c = cxGridItens->column(i);
    // This test is wider than the one for the modes: a variation of 2 shows both columns although
    // neither quantity mode is on.
    c.visible = var > 0;
    cxGridItens->setColumn(i, c);
  }
}

// Checks the price table for blocking, then for belonging to the customer or agent, and copies its
// price type and quantity mode to the order. The description is written last because the country
// branch may extend it.
void TF_DigitacaoPedidoDetalhe::DBEdit5Exit() {
  db::Dataset& p = pedido();
  if (ui_.DBEdit5->text().trimmed().isEmpty()) {
    if (p.isEditing()) setVal("DESCRICAO_TABELA_PRECO", db::Value(std::string()));
    return;
  }
  const QString numero = txt(val("NUMERO_TABELA"));
  // The number is handled as text throughout, and "0" means no table, the same as an empty one.
  if (numero.isEmpty() || numero == "0" || !forms::DadosAlterados(&p)) return;
  const db::Value numeroTexto(numero.toStdString());
  // The most recent occurrence decides whether the table is blocked
  const db::Value situacao = db::scalar(
      "SELECT SITUACAO FROM (SELECT O.SITUACAO FROM VARNO_VEN.OCORRENCIA_TABELA_PRECO O, VARNO_VEN.TABELA_PRECO T\n"
      "  WHERE O.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "  ORDER BY O.DATA DESC) WHERE ROWNUM = 1",
      {{"NUMERO_TABELA", numeroTexto}});
  // The inner query sorts by date before ROWNUM cuts to one row; Oracle numbers rows before
  // sorting, so a single-level query could return an arbitrary occurrence. An older block followed
  // by a newer occurrence with another situation therefore does not stop the table.
  if (txt(situacao) == "B")
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!"),
          ui_.DBEdit5);
  // The customer's table, or the agent's when the customer has none
  const bool descentralizada = par("TABELA_PRECO_DESCENTRALIZADA").asFloat() == 1;
  // When tables are kept per company the same number can exist in several, so the company
  // condition joins both halves of the UNION, and the bind below is set only in that case.
  const std::string empresa = descentralizada ? "\n     AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "";
  // NOT EXISTS makes the halves exclusive: a customer with even one table of its own is limited to
  // those, and the agent's tables count only for a customer with none. Missing settings default to
  // 'I' and 0, which leaves both quantity modes off.
  const std::string sql =
      "SELECT T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
      "       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
      "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR\n"
      "   WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "     AND TR.CODIGO_REPRESENTANTE = :REPRESENTANTE\n"
      "     AND T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "     AND NOT EXISTS (SELECT 1 FROM VARNO_FIN.CLIENTE_TABELA_PRECO X WHERE X.CODIGO_CLIENTE = :CODIGO_CLIENTE)" +
      empresa +
      "\nUNION\n"
      "SELECT T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
      "       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
      "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_FIN.CLIENTE_TABELA_PRECO CLT\n"
      "   WHERE CLT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "     AND CLT.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      "     AND T.NUMERO_TABELA = :NUMERO_TABELA" +
      empresa;
  struct Tabela {
    db::Value tipoPreco, tipoQtde, variacao;
  };
  const std::optional<Tabela> t = db::withQuery([&](db::Query& q) -> std::optional<Tabela> {
    q.sql().setText(sql);
    q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
    q.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
    q.paramByName("NUMERO_TABELA").setValue(numeroTexto);
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Tabela{q.field(1).value(), q.field(2).value(), q.field(3).value()};
  });
  // The lines that follow dereference t, so they depend on avisa not returning when no row was
  // found.
  if (!t)
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!"),
          ui_.DBEdit5);
  setVal("TIPO_PRECO", t->tipoPreco);
  aplicaModoTabela(t->tipoQtde, t->variacao);
  // Description (and price index for the configured country 5860)
  const db::Value empresaLista =
      F_DigitacaoPedido && F_DigitacaoPedido->Q_Empresa.active() && !F_DigitacaoPedido->Q_Empresa.isEmpty()
          ? F_DigitacaoPedido->Q_Empresa.fieldByName("CODIGO_EMPRESA").value()
          : val("CODIGO_EMPRESA");
  const bool pais5860 = txt(common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA")) == "5860";
  // The company used here is the one open in the list form, falling back to the order's own when
  // that query is closed or empty. An empty condition searches by table number alone.
  const std::string condEmpresa =
      (descentralizada || pais5860) ? "CODIGO_EMPRESA = " + QString::number(empresaLista.asFloat(), 'f', 0).toStdString()
                                    : "";
  const db::Value desc =
      common::RetornaValorCampo("VARNO_VEN.TABELA_PRECO", "DESCRICAO", "NUMERO_TABELA", condEmpresa, numeroTexto);
  QString descricao = txt(desc);
  if (pais5860) {
    struct Indice {
      db::Value descricao, codigo, tipoQtde, variacao;
    };
    const std::optional<Indice> ind = db::withQuery([&](db::Query& q) -> std::optional<Indice> {
      q.sql().setText(
          "SELECT I.DESCRICAO, I.CODIGO_INDICE, NVL(P.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
          "       NVL(P.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
          "  FROM VARNO_VEN.TABELA_PRECO P, VARNO_FIN.INDICE I\n"
          " WHERE P.CODIGO_INDICE = I.CODIGO_INDICE\n"
          "   AND P.NUMERO_TABELA = :NUMERO_TABELA\n"
          "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
      q.paramByName("NUMERO_TABELA").setValue(numeroTexto);
      q.paramByName("CODIGO_EMPRESA").setValue(db::Value(txt(empresaLista).toStdString()));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      return Indice{q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()};
    });
    // The index is reset to 0 when the table has none, so the value of a previously chosen table
    // does not linger.
    IndiceDolarPedido = ind ? ind->codigo.asFloat() : 0;
    if (ind) {
      // The index name follows the table's, so a table "Atacado" with index "Dolar" reads "Atacado
      // - Dolar".
      descricao += " - " + txt(ind->descricao);
      aplicaModoTabela(ind->tipoQtde, ind->variacao);
    } else {
      // Overrides the mode applied earlier from the ownership query: the empty type matches
      // neither "P" nor "I", so both quantity modes go off.
      aplicaModoTabela(db::Value(std::string()), db::Value());
    }
  }
  setVal("DESCRICAO_TABELA_PRECO", db::Value(descricao.toStdString()));
  TabelaPreco_OK = true;
  atualizaBotaoFechar();
  avancaSeCompleto();
}

// Proposes a table without user input. The customer's tables come first, and the agent's are
// consulted only if the order still has no number. The field is locked when there is exactly one
// candidate.
void TF_DigitacaoPedidoDetalhe::propoeTabela() {
  const bool descentralizada = par("TABELA_PRECO_DESCENTRALIZADA").asFloat() == 1;
  const db::Value empresaLista =
      F_DigitacaoPedido && F_DigitacaoPedido->Q_Empresa.active() && !F_DigitacaoPedido->Q_Empresa.isEmpty()
          ? F_DigitacaoPedido->Q_Empresa.fieldByName("CODIGO_EMPRESA").value()
          : val("CODIGO_EMPRESA");
  struct Tabela {
    db::Value numero, descricao, tipoQtde, variacao;
  };
  auto le = [&](const std::string& sql, const char* param, const db::Value& chave, int* qtde) {
    return db::withQuery([&](db::Query& q) {
      // The qtde pointer also selects the query's shape. The customer's call passes null and gets
      // the sort on C.PADRAO; the agent's call passes a counter and must not get it, because its
      // SQL has no alias C.
      q.sql().setText(sql + (descentralizada ? "\n   AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "") +
                      (qtde ? "" : "\n ORDER BY NVL(C.PADRAO, 0) DESC"));
      q.paramByName(param).setValue(chave);
      if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(empresaLista);
      q.open();
      std::vector<Tabela> r;
      for (q.first(); !q.eof(); q.next())
        r.push_back({q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()});
      if (qtde) *qtde = static_cast<int>(r.size());
      return r;
    });
  };
  // Raises TabelaPreco_OK directly, without going through DBEdit5Exit; the rows passed in were
  // already read through the customer's or agent's own links, with cancelled tables left out.
  auto preenche = [&](const Tabela& t, bool travada) {
    setVal("NUMERO_TABELA", t.numero);
    setVal("DESCRICAO_TABELA_PRECO", t.descricao);
    aplicaModoTabela(t.tipoQtde, t.variacao);
    setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, !travada);
    TabelaPreco_OK = true;
  };
  const std::vector<Tabela> doCliente =
      le("SELECT T.Numero_Tabela, T.Descricao, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
         "  FROM VARNO_FIN.CLIENTE_TABELA_PRECO C, VARNO_VEN.TABELA_PRECO T\n"
         " WHERE C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
         "   AND C.CODIGO_CLIENTE = :CLIENTE\n"
         "   AND NVL(T.CANCELADO, 0) <> 1",
         "CLIENTE", val("CODIGO_CLIENTE"), nullptr);
  // The sort puts the default table in front. One table is filled in and locked; with two, the
  // default is filled in but the field stays open for the user to choose the other.
  if (!doCliente.empty()) preenche(doCliente.front(), doCliente.size() < 2);
  else setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, true);
  // Stops when a number is present, whether it was just proposed or was already on the order, so
  // the agent's table never replaces it.
  if (!val("NUMERO_TABELA").isNull()) return;
  int qtde = 0;
  const std::vector<Tabela> doAgente =
      le("SELECT T.Numero_Tabela, T.Descricao, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
         "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TP\n"
         " WHERE TP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
         "   AND TP.CODIGO_REPRESENTANTE = :REPRESENTANTE\n"
         "   AND NVL(T.CANCELADO, 0) <> 1",
         "REPRESENTANTE", val("CODIGO_REPRESENTANTE"), &qtde);
  // A single agent table is filled in and locked. With two or more nothing is proposed, since this
  // query has no default to choose by, and the field stays as the customer step left it.
  if (qtde == 1) preenche(doAgente.front(), true);
  else if (qtde == 0) setCampoHabilitado(ui_.DBEdit5, ui_.B_TabelaPreco, true);
}

// Puts the order in edit mode if needed before writing the picked value. It does no validation, so
// the searches call the matching exit method right afterwards.
void TF_DigitacaoPedidoDetalhe::escolhe(const char* coluna, const db::Value& v) {
  if (!pedido().isEditing()) pedido().edit();
  setVal(coluna, v);
}

void TF_DigitacaoPedidoDetalhe::B_CategoriaClick() {
  ui_.DBEdit3->setFocus();
  // Adds a company rule to the shared category query: PERMISSAO_EMPRESA 0 admits any company, 1
  // requires a link to the order's company, and any other value, null included, drops the
  // category.
  QString sql = sqlCategorias(QStringLiteral(
      "\n   AND (CP.PERMISSAO_EMPRESA = 0 OR (CP.PERMISSAO_EMPRESA = 1 AND EXISTS (SELECT 1 FROM "
      "VARNO_VEN.CATEGORIA_PEDIDO_EMPRESA CE\n"
      "         WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = ") +
                               inteiro(val("CODIGO_EMPRESA")) + ")))");
  if (sql.isEmpty()) return;
  // The shared query carries bind names, but this search passes no values for them, so the codes
  // are put into the text. Replacing a name that the current filter did not include has no effect.
  sql.replace(":REPRESENTANTE", inteiro(val("CODIGO_REPRESENTANTE")));
  sql.replace(":CLIENTE", inteiro(val("CODIGO_CLIENTE")));
  const db::Value v = pesquisa(QStringLiteral("Categoria"), sql, 1, 2, 3, {});
  if (v.isNull()) return;
  escolhe("SEQUENCIAL_CATEGORIA_PEDIDO", v);
  DBEdit3Exit();
}

void TF_DigitacaoPedidoDetalhe::B_CondicaoPagamentoClick() {
  ui_.DBEdit6->setFocus();
  // Lists only conditions that meet the customer, installment and price table rules DBEdit6Exit
  // checks, so a pick should pass them. DISTINCT is needed because one condition may be linked
  // both to all companies and to this one.
  const QString sql =
      QStringLiteral(
          "SELECT DISTINCT P.descricao \"Descrição\", P.Codigo_Condicao_Pagamento \"Código\"\n"
          "  FROM VARNO_VEN.CONDICAO_PAGAMENTO P, VARNO_FIN.CONDICAO_SITUACAO S, VARNO_FIN.CLIENTE C\n"
          " WHERE S.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
          "   AND S.Sequencial_Situacao_Cliente = C.Sequencial_Situacao_Cliente\n"
          "   AND C.CODIGO_CLIENTE = ") +
      inteiro(val("CODIGO_CLIENTE")) +
      QStringLiteral(
          "\n   AND EXISTS (SELECT 1 FROM VARNO_VEN.PARCELA_CONDICAO PC\n"
          "                WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
          "   AND (S.codigo_empresa IS NULL OR S.codigo_empresa = ") +
      inteiro(val("CODIGO_EMPRESA")) +
      QStringLiteral(
          ")\n   AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO T\n"
          "                WHERE T.NUMERO_TABELA = ") +
      inteiro(val("NUMERO_TABELA")) +
      QStringLiteral(
          "\n                  AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
          "                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
          "                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
          "                    OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
          "                          WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
          "                            AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
          "                    OR T.TIPO_PRECO = 'UN'))");
  const db::Value v = pesquisa(QString::fromUtf8("Condição de Pagamento"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  // The code is stored, not the sequence; DBEdit6Exit then derives the sequence and description
  // from it.
  escolhe("CODIGO_CONDICAO_PAGAMENTO", v);
  DBEdit6Exit();
}

void TF_DigitacaoPedidoDetalhe::B_TabelaPrecoClick() {
  ui_.DBEdit5->setFocus();
  const QString sql = alimentaSqlTabelaPreco(*this, QStringLiteral("L"));
  // An empty query means there is nothing to search, so the button ends with only the focus moved.
  if (sql.isEmpty()) return;
  const db::Value v = pesquisa(QString::fromUtf8("Tabela de Preço"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  escolhe("NUMERO_TABELA", v);
  DBEdit5Exit();
}

// True only when the setting is exactly 1. A missing setting, or one whose conversion to a number
// throws, counts as false; the read itself sits outside the try, so an error there still reaches
// the caller.
bool TF_DigitacaoPedidoDetalhe::ValidaTabelaPreco() {
  const db::Value v = common::RetornaConfiguracao("UTILIZA_TABELA_PRECO");
  try {
    if (v.isNull()) return false;
    return v.asFloat() == 1;
  } catch (...) {
    return false;
  }
}

}  // namespace varno::orders
