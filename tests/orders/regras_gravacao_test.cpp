// The order header's rule book over plain facts: when each rule applies, its refusal (message,
// box, field to focus) and its pass, and the columns it derives. No database, no widgets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orders/RegrasPedidoGravacao.h"

using namespace varno;
using namespace varno::orders;
using ui::MsgKind;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// An order in edit state, nothing changed, that every rule lets through.
FatosGravacao pedido() {
  FatosGravacao f;
  // Facts not set here keep the defaults of FatosGravacao, and the tests rely on those defaults
  // being the permissive ones. Several numbers return in expected messages: category 2,
  // destination 3 and entity 821.
  f.linha.atual = {{"SEQUENCIAL_PEDIDO", db::Value(3001)},
                   {"CODIGO_EMPRESA", db::Value(811)},
                   {"CODIGO_CLIENTE", db::Value(1)},
                   {"CODIGO_ENTIDADE_CLIENTE", db::Value(821)},
                   {"CODIGO_REPRESENTANTE", db::Value(1)},
                   {"CODIGO_ENTIDADE_REPRESENTANTE", db::Value(711)},
                   {"SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(2)},
                   {"NUMERO_TABELA", db::Value(1)},
                   {"CODIGO_CONDICAO_PAGAMENTO", db::Value(1)},
                   {"ID_ESPECIE_COBRANCA", db::Value(1)},
                   {"TIPO_ESPECIE_COBRANCA", db::Value("CO")},
                   {"SEQUENCIAL_REGIAO_VENDA", db::Value(1)},
                   {"CODIGO_REGIAO_UF", db::Value(3)},
                   {"CODIGO_MODALIDADE_FRETE", db::Value(0)},
                   {"COBRAR_FRETE_VENDA", db::Value(0)},
                   {"SITUACAO", db::Value("A")},
                   {"SITUACAO_PED", db::Value("Aberto")},
                   {"VALOR_TOTAL", db::Value(100)},
                   {"DISTRIBUICAO_REDE", db::Value(0)},
                   {"DATA_ENTREGA", db::Value(db::DateTime::fromDate(2024, 3, 5))}};
  // Copied once the current values are complete, so every column starts out equal to its old
  // value. A test then makes a change by touching one side only.
  f.linha.antigo = f.linha.atual;
  f.ctx.tituloLista = u8("Digitação Pedido Venda");
  return f;
}

// Turns the order into one being inserted. The old columns stay present but become null, so each
// filled column now differs from its old value, while the current values are left alone. Callers
// may therefore set current columns before or after this call.
void novo(FatosGravacao& f) {
  f.linha.inserindo = true;
  for (auto& [coluna, valor] : f.linha.antigo) valor = db::Value();
}

// A rule without a condition of its own applies to every order. A misspelt rule name throws in the
// lookup, so a wrong row in a table cannot pass unnoticed.
bool aplica(const char* regra, const FatosGravacao& f) {
  const RegraGravacao& r = RegraGravacaoPorNome(regra);
  return !r.aplica || r.aplica(f);
}

// The sequence is part of the behaviour, since a rule can rely on columns that an earlier one
// filled in. RegiaoDeVenda, for example, may take the region from the customer, and SetorVenda
// further down applies only when the region is not zero. A new rule has to be entered here at its
// exact position.
TEST(RegrasGravacao, RunInTheOrderOfTheRuleBook) {
  const std::vector<std::string> ordem = {
      "CategoriaAtiva", "TipoFrete", "GrupoIcmsDosItens", "EnderecoDaEntidade", "EnderecoDoCliente",
      "RegiaoDeVenda", "NumeroReservado", "RegiaoDoUsuario", "EquipeDeVenda", "EntregaDuplicada",
      "ClienteBloqueado", "RemessaNegativada", "ClienteDoRepresentante", "ChaveTabelaPreco", "TabelaBloqueada",
      "TabelaDoRepresentante", "ChaveCondicaoPagamento", "CondicaoDoCliente", "ParcelasDaCondicao",
      "CondicaoDaTabela", "EspecieCobranca", "RegrasDaRegiao", "CategoriaPermitida", "ClienteDoAgente",
      "CategoriaAposExpedicao", "LimiteCredito", "LimitePedido", "Descontos", "LocalEntrega", "SecaoComercial",
      "Suframa", "PedidoAgrupado", "FaturadoTransmitido", "PortoExportacao", "SituacaoRegistroCliente",
      "SituacaoRegistroRemessa", "OrigemPedido", "EquipeDoRefaturado", "AcordoComercial", "NotaDevolucao",
      "SetorVenda", "DistribuicaoRede", "DataEntregaObrigatoria", "ClienteAtivo", "AgenteAtivo", "CobrancaFrete"};
  std::vector<std::string> nomes;
  for (const RegraGravacao& r : RegrasGravacao()) nomes.emplace_back(r.nome);
  EXPECT_EQ(nomes, ordem);
  EXPECT_THROW(RegraGravacaoPorNome("Inexistente"), std::invalid_argument);
}

// The base order: every rule that applies to it lets it through and asks nothing.
TEST(RegrasGravacao, AnOrderThatBreaksNoRulePassesEveryOne) {
  for (const RegraGravacao& r : RegrasGravacao()) {
    // A fresh order for each rule, because verifica may write derived columns into the facts and
    // one rule's result would otherwise reach the next.
    FatosGravacao f = pedido();
    if (r.aplica && !r.aplica(f)) continue;
    EXPECT_FALSE(r.verifica(f).has_value()) << r.nome;
  }
}

// Tests the conditions alone: each row adjusts the base order and asks whether the rule applies,
// without running its check. Many rules depend on a change, so rows come in pairs with the column
// as read and altered. Some conditions ignore certain changes on purpose: a new promotional
// discount wakes LimitePedido but not LimiteCredito.
TEST(RegrasGravacao, WhenEachRuleApplies) {
  struct Caso {
    const char* regra;
    const char* como;
    std::function<void(FatosGravacao&)> ajusta;
    bool aplica;
  };
  // Sets only the current value, so for rules that compare both sides the column counts as
  // changed. A column absent from the base order, such as ID_SECAO_COMERCIAL, counts as changed as
  // soon as it gets a value.
  const auto muda = [](const char* coluna, db::Value v) {
    return [=](FatosGravacao& f) { f.linha.set(coluna, v); };
  };
  // A null adjustment leaves the base order untouched. Category 1 stands for a change because the
  // base order has 2. For the sales region, zero and null both mean that none was given, and both
  // make RegiaoDeVenda apply.
  const Caso casos[] = {
      {"CategoriaAtiva", "edit, category as read", nullptr, false},
      {"CategoriaAtiva", "edit, category changed", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1)), true},
      {"CategoriaAtiva", "new order", novo, true},
      {"GrupoIcmsDosItens", "edit, category changed", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1)), true},
      {"GrupoIcmsDosItens", "edit, category emptied", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value()), false},
      {"GrupoIcmsDosItens", "new order", novo, false},
      {"EnderecoDaEntidade", "customer 0", muda("CODIGO_CLIENTE", db::Value(0)), false},
      {"EnderecoDoCliente", "no customer", muda("CODIGO_CLIENTE", db::Value()), false},
      {"ClienteAtivo", "no customer", muda("CODIGO_CLIENTE", db::Value()), false},
      {"RegiaoDeVenda", "region 1", nullptr, false},
      {"RegiaoDeVenda", "region 0", muda("SEQUENCIAL_REGIAO_VENDA", db::Value(0)), true},
      {"RegiaoDeVenda", "no region", muda("SEQUENCIAL_REGIAO_VENDA", db::Value()), true},
      {"SetorVenda", "region 0", muda("SEQUENCIAL_REGIAO_VENDA", db::Value(0)), false},
      {"SetorVenda", "region 1", nullptr, true},
      {"NumeroReservado", "category reserves no number", nullptr, false},
      {"NumeroReservado", "category reserves numbers", [](FatosGravacao& f) { f.ctx.reservaNumeroNota = true; }, true},
      {"RegiaoDoUsuario", "entry by team", [](FatosGravacao& f) { f.ctx.filtroDigitacao = "E"; }, false},
      {"RegiaoDoUsuario", "entry by region", [](FatosGravacao& f) { f.ctx.filtroDigitacao = "R"; }, true},
      {"RegrasDaRegiao", "entry by region", [](FatosGravacao& f) { f.ctx.filtroDigitacao = "R"; }, true},
      {"RegrasDaRegiao", "entry by team", [](FatosGravacao& f) { f.ctx.filtroDigitacao = "E"; }, false},
      {"EntregaDuplicada", "company does not check", nullptr, false},
      {"EntregaDuplicada", "company checks", [](FatosGravacao& f) { f.ctx.validarDuplicidade = 1; }, true},
      {"EntregaDuplicada", "company checks, no delivery date",
       [](FatosGravacao& f) {
         // The company's setting alone is not enough: without a delivery date there is no day on
         // which to look for another order.
         f.ctx.validarDuplicidade = 1;
         f.linha.set("DATA_ENTREGA", db::Value());
       },
       false},
      {"ClienteBloqueado", "card species", muda("TIPO_ESPECIE_COBRANCA", db::Value("CT")), false},
      {"RemessaNegativada", "card species", muda("TIPO_ESPECIE_COBRANCA", db::Value("CT")), false},
      {"RemessaNegativada", "other species", nullptr, true},
      {"TabelaDoRepresentante", "table fixed", nullptr, false},
      {"TabelaDoRepresentante", "table may change", [](FatosGravacao& f) { f.ctx.tabelaAlteravel = true; }, true},
      {"EspecieCobranca", "species proposed by sale", [](FatosGravacao& f) { f.ctx.buscaEspecieCobrancaVenda = 1; },
       false},
      {"EspecieCobranca", "species typed", nullptr, true},
      {"CategoriaAposExpedicao", "shipping, category changed",
       [](FatosGravacao& f) {
         // The rule needs both facts at once, an order already in shipping and a different
         // category. The next two rows take away one fact each, and the rule no longer applies.
         f.linha.set("SITUACAO_PED", db::Value("Em Expedição"));
         f.linha.set("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1));
       },
       true},
      {"CategoriaAposExpedicao", "shipped, category as read", muda("SITUACAO_PED", db::Value("Expedido")), false},
      {"CategoriaAposExpedicao", "open, category changed", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1)), false},
      {"LimiteCredito", "only a discount changed", muda("DESCONTO_PROMOCIONAL", db::Value(1.5)), false},
      {"LimiteCredito", "value changed", muda("VALOR_TOTAL", db::Value(200)), true},
      {"LimiteCredito", "customer changed", muda("CODIGO_CLIENTE", db::Value(2)), true},
      {"LimiteCredito", "category changed", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1)), true},
      {"LimiteCredito", "new order with a value", novo, true},
      {"LimiteCredito", "new order without value",
       [](FatosGravacao& f) {
         // novo clears only the old values, so the total set to zero afterwards is what the rule
         // sees. A new order with the base total of 100 is checked against the credit limit; one
         // worth nothing is not.
         novo(f);
         f.linha.set("VALOR_TOTAL", db::Value(0));
       },
       false},
      {"LimitePedido", "only a discount changed", muda("DESCONTO_PROMOCIONAL", db::Value(1.5)), true},
      {"PedidoAgrupado", "platform order",
       [](FatosGravacao& f) {
         // The order must be marked as a platform order and the company must use the platform. The
         // setting is compared as the text "1", while the column holds a number.
         f.linha.set("PEDIDO_PLATAFORMA", db::Value(1));
         f.ctx.utilizaPedidoPlataforma = "1";
       },
       true},
      {"PedidoAgrupado", "platform order, items being changed",
       [](FatosGravacao& f) {
         f.linha.set("PEDIDO_PLATAFORMA", db::Value(1));
         f.ctx.utilizaPedidoPlataforma = "1";
         // With both platform conditions met, a change to the items still switches the rule off.
         f.ctx.modificaItem = true;
       },
       false},
      {"PedidoAgrupado", "platform not in use", muda("PEDIDO_PLATAFORMA", db::Value(1)), false},
      {"FaturadoTransmitido", "status changed", muda("SITUACAO", db::Value("F")), true},
      {"FaturadoTransmitido", "status as read", nullptr, false},
      {"PortoExportacao", "export order with items and port",
       [](FatosGravacao& f) {
         // Export order, at least one item and a port are all set here. The row after it drops
         // only the item count, which is enough to keep the rule from applying.
         f.ctx.pedidoExportacao = true;
         f.ctx.itensPedido = 1;
         f.linha.set("SEQUENCIAL_PORTO", db::Value(99));
       },
       true},
      {"PortoExportacao", "export order without items",
       [](FatosGravacao& f) {
         f.ctx.pedidoExportacao = true;
         f.linha.set("SEQUENCIAL_PORTO", db::Value(99));
       },
       false},
      {"SituacaoRegistroCliente", "as read", nullptr, false},
      {"SituacaoRegistroCliente", "customer changed", muda("CODIGO_CLIENTE", db::Value(2)), true},
      {"SituacaoRegistroCliente", "category changed", muda("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1)), true},
      {"SituacaoRegistroRemessa", "consignment customer changed", muda("CODIGO_CLIENTE_REMESSA", db::Value(3)), true},
      {"SituacaoRegistroRemessa", "customer changed", muda("CODIGO_CLIENTE", db::Value(2)), false},
      {"SituacaoRegistroRemessa", "new order", novo, true},
      {"AcordoComercial", "as read", nullptr, false},
      {"AcordoComercial", "section changed", muda("ID_SECAO_COMERCIAL", db::Value(5)), true},
      {"AcordoComercial", "condition key changed", muda("SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value(2)), true},
      {"AcordoComercial", "new order", novo, true},
      {"DistribuicaoRede", "switched off",
       [](FatosGravacao& f) { f.linha.antigo["DISTRIBUICAO_REDE"] = db::Value(1); }, true},
      {"DistribuicaoRede", "switched on", muda("DISTRIBUICAO_REDE", db::Value(1)), false},
      {"DistribuicaoRede", "new order without it", novo, false},
  };
  // The adjustment may be missing in this table, so it is tested before the call. The description
  // goes into the failure text because several rows share a rule name.
  for (const Caso& c : casos) {
    FatosGravacao f = pedido();
    if (c.ajusta) c.ajusta(f);
    EXPECT_EQ(aplica(c.regra, f), c.aplica) << c.regra << ": " << c.como;
  }
}

// The defaults describe the commonest refusal, an error box that moves the focus nowhere, so rows
// spell out the kind and the field only where they differ.
struct Esperado {
  QString mensagem;
  MsgKind tipo = MsgKind::Error;
  CampoPedido foco = CampoPedido::Nenhum;
};

// Calls verifica directly and never asks whether the rule applies. Rows therefore set only the
// facts the check itself reads: the EntregaDuplicada row, for instance, supplies a duplicate order
// without switching on the company's duplicate check.
TEST(RegrasGravacao, EachRuleRefusesOnItsFactsAndPassesWithout) {
  struct Caso {
    const char* regra;
    const char* como;
    std::function<void(FatosGravacao&)> ajusta;
    std::optional<Esperado> recusa;  // none: passes
  };
  // Builds an address in which a null pointer or an empty optional becomes a null value. The
  // checks go from postal code to city to IBGE code and stop at the first gap, so an address
  // lacking both city and code is reported for the city. A postal code of blanks counts as
  // missing.
  const auto endereco = [](const char* cep, std::optional<int> cidade, std::optional<int> ibge) {
    return EnderecoCliente{cep ? db::Value(cep) : db::Value(), cidade ? db::Value(*cidade) : db::Value(),
                           db::Value("Sem IBGE"), ibge ? db::Value(*ibge) : db::Value()};
  };
  // Both address rules use this same text. City 91 and its name come from the address built by the
  // helper above.
  const QString semIbge = u8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: 91 - "
                             "Sem IBGE");
  // Entry by region, with the user's two viewing rights and the two answers about agent and
  // region. With sight of all orders, a foreign agent is refused, but a foreign region only if the
  // user may not see all regions. With sight of own orders only, either mismatch is refused with
  // one common message, even when all regions are visible.
  const auto porRegiao = [](double pedidos, double regioes, bool agente, bool regiao) {
    return [=](FatosGravacao& f) {
      f.ctx.filtroDigitacao = "R";
      f.ctx.visualizarPedidos = pedidos;
      f.ctx.visualizarRegioes = regioes;
      f.agenteDaRegiao = agente;
      f.regiaoDoUsuario = regiao;
    };
  };
  // Entry by team with team 50 filled in. The extra step runs last so that it can override what
  // was set before, and it may be null for the case that passes.
  const auto porEquipe = [](std::function<void(FatosGravacao&)> mais) {
    return [=](FatosGravacao& f) {
      f.ctx.filtroDigitacao = "E";
      f.linha.set("CODIGO_EQUIPE_VENDA", db::Value(50));
      if (mais) mais(f);
    };
  };
  // Emptying retornoBeneficiamento is what makes the check refuse; the mode only picks the
  // wording. Mode 0 names the agent, mode 1 the customer, and modes 2 and 3 share a text that
  // names both.
  const auto categoria = [](int modo) {
    return [=](FatosGravacao& f) {
      f.modoCategoria = modo;
      f.retornoBeneficiamento.reset();
    };
  };
  // Close pairs mark the limits of a rule. For the consignment customer, block "B" with reason 7
  // refuses while "B" with reason 3 passes; for the customer itself, "B" with reason 3 already
  // refuses and "D" releases. Registry status "B" does not refuse at all, it only fills columns.
  // Every row must bring an adjustment, since the loop calls it without a test.
  const Caso casos[] = {
      {"CategoriaAtiva", "inactive", [](FatosGravacao& f) { f.categoriaValida = false; },
       Esperado{QString(), MsgKind::Error, CampoPedido::Categoria}},
      {"GrupoIcmsDosItens", "items without group",
       [](FatosGravacao& f) {
         // The message quotes the new category 1, not the old 2, and takes destination 3 from
         // CODIGO_REGIAO_UF of the base order. The items follow one per line after the group.
         f.linha.set("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1));
         f.grupoIcms = "G1";
         f.itensSemGrupoIcms = {"P8 PRODUTO COM GRUPO PA", "P9 PRODUTO NOVE COM NOM"};
       },
       Esperado{u8("Operação cancelada! Os seguintes itens não possuem grupo de icms informado para a categoria 1 e "
                   "destino 3\r\nGrupo ICMS: G1\r\nProdutos: \r\nP8 PRODUTO COM GRUPO PA\r\nP9 PRODUTO NOVE COM NOM"),
                MsgKind::Warning}},
      {"EnderecoDaEntidade", "no entity row", [](FatosGravacao& f) { f.enderecoEntidade.reset(); }, std::nullopt},
      {"EnderecoDaEntidade", "complete",
       [=](FatosGravacao& f) { f.enderecoEntidade = endereco("03000-000", 90, 3550308); }, std::nullopt},
      {"EnderecoDaEntidade", "no CEP", [=](FatosGravacao& f) { f.enderecoEntidade = endereco(" ", 90, 1); },
       Esperado{u8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!"), MsgKind::Warning}},
      {"EnderecoDaEntidade", "CEP without city",
       [=](FatosGravacao& f) { f.enderecoEntidade = endereco("09999-999", std::nullopt, std::nullopt); },
       Esperado{u8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: "
                   "09999-999"),
                MsgKind::Warning}},
      {"EnderecoDaEntidade", "city without IBGE",
       [=](FatosGravacao& f) { f.enderecoEntidade = endereco("04000-000", 91, std::nullopt); },
       Esperado{semIbge, MsgKind::Warning}},
      {"EnderecoDoCliente", "no CEP", [=](FatosGravacao& f) { f.enderecoCliente = endereco(nullptr, 90, 1); },
       Esperado{u8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!"),
                MsgKind::Warning}},
      {"EnderecoDoCliente", "CEP without city",
       [=](FatosGravacao& f) { f.enderecoCliente = endereco("09999-999", std::nullopt, std::nullopt); },
       Esperado{u8("Verifique o cadastro de CEP!\rCidade não informada para o CEP do cliente!\rCEP: 09999-999"),
                MsgKind::Warning}},
      {"EnderecoDoCliente", "city without IBGE",
       [=](FatosGravacao& f) { f.enderecoCliente = endereco("04000-000", 91, std::nullopt); },
       Esperado{semIbge, MsgKind::Warning}},
      {"RegiaoDeVenda", "customer without region",
       [](FatosGravacao& f) {
         f.linha.set("SEQUENCIAL_REGIAO_VENDA", db::Value(0));
         // With no region on the order and none on the customer there is nothing to fall back on,
         // so the rule refuses. Had the customer a region, it would be copied into the order
         // instead.
         f.regiaoCliente = db::Value();
       },
       Esperado{u8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o cliente ou "
                   "informe uma região \r na tela de seleção de pedidos."),
                MsgKind::Information}},
      {"NumeroReservado", "number without series",
       [](FatosGravacao& f) { f.linha.set("NUMERO_RESERVADO_NOTA", db::Value(56)); },
       Esperado{u8("O Campo Número Nota  Fiscal Reservado foi preenchido e o campo série está vazio! Por Favor "
                   "Verifique!"),
                MsgKind::Warning}},
      {"NumeroReservado", "number with series",
       [](FatosGravacao& f) {
         // Reserving a number requires a series as well: 56 alone is refused, 56 with series "1"
         // passes. A number of zero counts as not filled in and needs no series.
         f.linha.set("NUMERO_RESERVADO_NOTA", db::Value(56));
         f.linha.set("SERIE_RESERVADO_NOTA", db::Value("1"));
       },
       std::nullopt},
      {"NumeroReservado", "no number", [](FatosGravacao& f) { f.linha.set("NUMERO_RESERVADO_NOTA", db::Value(0)); },
       std::nullopt},
      {"RegiaoDoUsuario", "region not the user's", [](FatosGravacao& f) { f.regiaoPermitida = false; },
       Esperado{u8("Região de Venda não permitida para o usuário! ")}},
      {"EquipeDeVenda", "team entry, no team",
       [](FatosGravacao& f) { f.ctx.filtroDigitacao = "E"; },
       Esperado{u8("Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique."), MsgKind::Information}},
      {"EquipeDeVenda", "team not the user's", porEquipe([](FatosGravacao& f) {
         // An empty team result covers two situations, a team that does not exist and one the user
         // has no right to, which is why the message mentions both.
         f.equipe.reset();
         f.usuario = "VENDEDOR";
       }),
       Esperado{u8("O usuário \"VENDEDOR\" não possui permissão de cadastro de pedidos\r\nna Equipe de Venda "
                   "informada ou a equipe de venda não existe.\r\n\r\nInforme uma Equipe de Venda válida!"),
                MsgKind::Information, CampoPedido::EquipeVenda}},
      {"EquipeDeVenda", "agent not of the team", porEquipe([](FatosGravacao& f) { f.agenteDaEquipe = false; }),
       Esperado{u8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"),
                MsgKind::Warning, CampoPedido::Agente}},
      {"EquipeDeVenda", "the user's team with the agent", porEquipe(nullptr), std::nullopt},
      {"EntregaDuplicada", "another order that day",
       [](FatosGravacao& f) {
         // The first date is the delivery day and the second the day the other order was entered;
         // the message quotes them in that order. Being a confirmation, it leaves the decision to
         // the user.
         f.duplicado = PedidoDuplicado{db::Value(db::DateTime::fromDate(2024, 3, 5)),
                                       db::Value(db::DateTime::fromDate(2024, 3, 1))};
       },
       Esperado{u8("Esse cliente já possui pedido para a entrega no dia 05/03/2024. Este pedido foi digitado em "
                   "01/03/2024! Deseja continuar?"),
                MsgKind::Confirmation}},
      {"ClienteBloqueado", "latest row blocks", [](FatosGravacao& f) { f.bloqueioCliente = BloqueioCliente{"B", 3}; },
       Esperado{u8("Não é possível realizar esta operação com um Cliente Bloqueado!")}},
      {"ClienteBloqueado", "latest row releases", [](FatosGravacao& f) { f.bloqueioCliente = BloqueioCliente{"D", 3}; },
       std::nullopt},
      {"RemessaNegativada", "blocked for the registry",
       [](FatosGravacao& f) { f.bloqueioRemessa = BloqueioCliente{"B", 7}; },
       Esperado{u8("Não é possível gravar o Pedido porque o Cliente da Nota de Remessa está \"NEGATIVADO - INATIVO NA "
                   "SEFAZ\"!")}},
      {"RemessaNegativada", "blocked for another reason",
       [](FatosGravacao& f) { f.bloqueioRemessa = BloqueioCliente{"B", 3}; }, std::nullopt},
      {"ClienteDoRepresentante", "not the agent's", [](FatosGravacao& f) { f.clienteDoRepresentante = false; },
       Esperado{u8("Esse Cliente não é deste Representante!")}},
      {"TabelaBloqueada", "latest occurrence blocks", [](FatosGravacao& f) { f.situacaoTabela = "B"; },
       Esperado{u8("Não é possível realizar esta operação com uma Tabela Bloqueada!")}},
      {"TabelaBloqueada", "latest occurrence releases", [](FatosGravacao& f) { f.situacaoTabela = "L"; },
       std::nullopt},
      {"TabelaDoRepresentante", "neither the agent's nor the customer's",
       [](FatosGravacao& f) { f.tabelaDoAgenteOuCliente = false; },
       Esperado{u8("Essa Tabela de Preço não pertence a este Representante!"), MsgKind::Warning}},
      {"CondicaoDoCliente", "not for the customer's situation", [](FatosGravacao& f) { f.condicaoDoCliente = false; },
       Esperado{u8("Esta Condição de Pagamento não é autorizada para este Cliente!")}},
      {"ParcelasDaCondicao", "no instalments", [](FatosGravacao& f) { f.condicaoComParcelas = false; },
       Esperado{u8("Esta Condição de Pagamento não possui parcelas cadastradas !")}},
      {"CondicaoDaTabela", "not of the table", [](FatosGravacao& f) { f.condicaoDaTabela = false; },
       Esperado{u8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"),
                MsgKind::Warning}},
      {"EspecieCobranca", "customer's species not allowed",
       [](FatosGravacao& f) {
         // This setting decides whose list the charge species is checked against. With it the
         // refusal speaks of the customer and moves the focus to the species field; without it the
         // same failed check speaks of the agent and moves no focus.
         f.ctx.especiePagamentoCliente = 1;
         f.especiePermitida = false;
       },
       Esperado{u8("Essa Espécie Cobrança não é autorizada para este Cliente ou não permitida para a Condição de "
                   "Pagamento!"),
                MsgKind::Error, CampoPedido::EspecieCobranca}},
      {"EspecieCobranca", "agent's species not allowed", [](FatosGravacao& f) { f.especiePermitida = false; },
       Esperado{u8("Essa Espécie Cobrança não é desse Representante ou não permitida para a Condição de Pagamento!")}},
      {"RegrasDaRegiao", "species not of the region",
       [=](FatosGravacao& f) {
         // The helper's result is called at once to set facts that pass on agent and region, so
         // that only the species can cause the refusal.
         porRegiao(1, 1, true, true)(f);
         f.especiesDaRegiao = 2;
         f.especieDaRegiao = false;
       },
       Esperado{u8("Espécie de Cobrança não permitida para esta Região de Venda! ")}},
      {"RegrasDaRegiao", "region without species list",
       [=](FatosGravacao& f) {
         porRegiao(1, 1, true, true)(f);
         // The count of species listed for the region is left alone here, and the order passes. A
         // region without a list accepts any species; only a region that has one can refuse.
         f.especieDaRegiao = false;
       },
       std::nullopt},
      {"RegrasDaRegiao", "sees all orders, agent not of the region", porRegiao(1, 1, false, true),
       Esperado{u8("Este agente não é permitido para a região do cliente!"), MsgKind::Information}},
      {"RegrasDaRegiao", "sees all orders but not all regions, region not the user's", porRegiao(1, 0, true, false),
       Esperado{u8("Região de Venda não permitida para o usuário!\rUsuário sem permissão de visualizar todas as "
                   "regiões de venda"),
                MsgKind::Information}},
      {"RegrasDaRegiao", "sees all orders and regions, region not the user's", porRegiao(1, 1, true, false),
       std::nullopt},
      {"RegrasDaRegiao", "sees own orders, region not the user's", porRegiao(0, 1, true, false),
       Esperado{u8("Este não é um agente válido ou \rRegião de Venda não permitida para o usuário! "),
                MsgKind::Information}},
      {"RegrasDaRegiao", "sees own orders, agent not of the region", porRegiao(0, 1, false, true),
       Esperado{u8("Este não é um agente válido ou \rRegião de Venda não permitida para o usuário! "),
                MsgKind::Information}},
      {"RegrasDaRegiao", "sees own orders, agent and region", porRegiao(0, 0, true, true), std::nullopt},
      {"CategoriaPermitida", "mode 0", categoria(0),
       Esperado{u8("Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!"),
                MsgKind::Information}},
      {"CategoriaPermitida", "mode 1", categoria(1),
       Esperado{u8("Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!"),
                MsgKind::Information}},
      {"CategoriaPermitida", "mode 2", categoria(2),
       Esperado{u8("Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!"),
                MsgKind::Information}},
      {"CategoriaPermitida", "mode 3", categoria(3),
       Esperado{u8("Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!"),
                MsgKind::Information}},
      {"ClienteDoAgente", "customer entity not the agent's", [](FatosGravacao& f) { f.clienteDoAgente = false; },
       Esperado{u8("Este Cliente não pertence ao Agente informado! "), MsgKind::Information}},
      {"ClienteDoAgente", "return of processed goods without the third party's stock",
       [](FatosGravacao& f) {
         // The value 1 marks a return of processed goods, which needs a stock place for the third
         // party. The message joins entity 821 from the base order with the name set here. The row
         // after this one lacks the same stock place but is no such return, so it passes.
         f.retornoBeneficiamento = 1;
         f.almoxarifadoTerceiro = false;
         f.razaoTerceiro = "Frigorifico Um Ltda";
       },
       Esperado{u8("Não existe almoxarifado cadastrado com o tipo 'Estoque de Terceiro' para o terceiro 821 - "
                   "Frigorifico Um Ltda")}},
      {"ClienteDoAgente", "a sale needs no third party's stock",
       [](FatosGravacao& f) { f.almoxarifadoTerceiro = false; }, std::nullopt},
      {"CategoriaAposExpedicao", "entry consistency differs",
       [](FatosGravacao& f) {
         // The old category keeps its default setting while the new one gets 1, so the two differ
         // and the change from 2 to 1 is refused. When both are 1, as in the next row, the check
         // passes.
         f.linha.set("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(1));
         f.consistenciaNova = 1;
       },
       Esperado{u8("Não é permitido alterar a Categoria Pedido 2 para categoria 1, pois divergem no parâmetro Gera "
                   "Consistência Entrada.\r\nInforme uma categoria com o parâmetro Gera Consistência Entrada, "
                   "parametrizado conforme a categoria anterior, ou caso \r\nseja necessário gere um novo pedido com a "
                   "categoria desejada, e transfira as caixas expedidas pelo programa de \"Exportação Produtos "
                   "Expedidos\"."),
                MsgKind::Information}},
      {"CategoriaAposExpedicao", "same entry consistency",
       [](FatosGravacao& f) {
         f.consistenciaAnterior = f.consistenciaNova = 1;
       },
       std::nullopt},
      {"LimiteCredito", "over the credit limit", [](FatosGravacao& f) { f.ultrapassouCredito = true; },
       Esperado{u8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"), MsgKind::Warning}},
      {"LimitePedido", "over the order limit", [](FatosGravacao& f) { f.ultrapassouLimitePedido = true; },
       Esperado{u8("Valor do Pedido Ultrapassou o limite por pedido do Cliente !"), MsgKind::Warning}},
      {"Descontos", "special discount over its ceiling",
       [](FatosGravacao& f) {
         // A ceiling of 2 against a discount of 3, so the refusal comes from the special discount
         // alone.
         f.ctx.especialAte = 2;
         f.linha.set("DESCONTO_ESPECIAL", db::Value(3));
       },
       Esperado{u8("O desconto especial informado é maior que o desconto especial máximo permitido.")}},
      {"SecaoComercial", "a section not of the customer",
       [](FatosGravacao& f) {
         f.linha.set("ID_SECAO_COMERCIAL", db::Value(6));
         // The customer has one section and section 6 is not it. The count matters: for a customer
         // without sections the rule clears the column instead of refusing.
         f.secoesDoCliente = 1;
         f.secaoDoCliente = false;
       },
       Esperado{u8("Seção inválida para o cliente informado !")}},
      {"Suframa", "validity past",
       [](FatosGravacao& f) {
         // A refusal needs three facts together: the category asks for the check, the customer has
         // a registration, and its validity is over. The last two SUFRAMA rows each take one of
         // them away and pass.
         f.validaSuframa = f.suframaVencida = true;
         f.suframa = "123";
         f.validadeSuframa = db::Value(db::DateTime::fromDate(2020, 1, 31));
       },
       Esperado{u8("A data de validade SUFRAMA deste cliente venceu dia 31/01/2020!\r\nAtualize o cadastro do Cliente "
                   "ou escolha outra Categoria de Pedido que não valide clientes suframa.")}},
      {"Suframa", "no validity date counts as past",
       [](FatosGravacao& f) {
         // No date is set, so the message has an empty space where the day would stand: "venceu
         // dia !".
         f.validaSuframa = f.suframaVencida = true;
         f.suframa = "123";
       },
       Esperado{u8("A data de validade SUFRAMA deste cliente venceu dia !\r\nAtualize o cadastro do Cliente ou escolha "
                   "outra Categoria de Pedido que não valide clientes suframa.")}},
      {"Suframa", "customer without SUFRAMA",
       [](FatosGravacao& f) { f.validaSuframa = f.suframaVencida = true; }, std::nullopt},
      {"Suframa", "category does not check",
       [](FatosGravacao& f) {
         f.suframaVencida = true;
         f.suframa = "123";
       },
       std::nullopt},
      {"PedidoAgrupado", "grouped with one live invoice",
       [](FatosGravacao& f) {
         // With the same grouping count of 2, one invoice leaves the order locked, while two
         // invoices, as in the next row, let it be changed again.
         f.agrupadoDistribuicao = 2;
         f.agrupadoNota = 1;
       },
       Esperado{u8("Alteração não permitida! O Pedido já foi agrupado pelo programa de Agrupamento de Pedidos!")}},
      {"PedidoAgrupado", "grouped with two invoices",
       [](FatosGravacao& f) {
         f.agrupadoDistribuicao = 2;
         f.agrupadoNota = 2;
       },
       std::nullopt},
      {"FaturadoTransmitido", "invoice transmitted", [](FatosGravacao& f) { f.faturadoTransmitido = true; },
       Esperado{u8("Alteração não permitida! O Pedido já foi faturado e a Nota Fiscal transmitida!")}},
      {"PortoExportacao", "indirect export, unknown port",
       [](FatosGravacao& f) {
         // The missing port matters only for an indirect export. In the row for direct export the
         // port is unknown too, yet the order passes.
         f.exportacaoIndireta = true;
         f.portoExiste = false;
       },
       Esperado{u8("ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com um valor válido! Por "
                   "favor verifique."),
                MsgKind::Warning, CampoPedido::Porto}},
      {"PortoExportacao", "direct export", [](FatosGravacao& f) { f.portoExiste = false; }, std::nullopt},
      {"SituacaoRegistroCliente", "not enabled at the registry", [](FatosGravacao& f) { f.situacaoSefaz = "B"; },
       std::nullopt},
      {"EquipeDoRefaturado", "re-invoiced order without team",
       [](FatosGravacao& f) {
         // ORIGEM "R" marks a re-invoiced order. It needs a team only when entry is by team, so
         // the next row passes without one because its entry filter is not set to "E".
         f.ctx.filtroDigitacao = "E";
         f.linha.set("ORIGEM", db::Value("R"));
       },
       Esperado{u8("Atenção! Informe a Equipe de Venda!"), MsgKind::Warning}},
      {"EquipeDoRefaturado", "re-invoiced order, entry by region",
       [](FatosGravacao& f) { f.linha.set("ORIGEM", db::Value("R")); }, std::nullopt},
      {"NotaDevolucao", "category asks for it",
       [](FatosGravacao& f) { f.ctx.exigeNotaDevolucao = true; },
       Esperado{u8("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por Favor verifique!"),
                MsgKind::Error, CampoPedido::NotaDevolucao}},
      {"NotaDevolucao", "given",
       [](FatosGravacao& f) {
         f.ctx.exigeNotaDevolucao = true;
         f.linha.set("NOTA_DEVOLUCAO", db::Value("3524"));
       },
       std::nullopt},
      {"DataEntregaObrigatoria", "layout 3 without date",
       [](FatosGravacao& f) {
         // Only the layout number separates this row from the next: 3 demands the delivery date, 4
         // goes without it.
         f.ctx.layoutExportacao = 3;
         f.linha.set("DATA_ENTREGA", db::Value());
       },
       Esperado{u8("É necessário informar a data de entrega!"), MsgKind::Information, CampoPedido::DataEntrega}},
      {"DataEntregaObrigatoria", "layout 4 without date",
       [](FatosGravacao& f) {
         f.ctx.layoutExportacao = 4;
         f.linha.set("DATA_ENTREGA", db::Value());
       },
       std::nullopt},
      {"ClienteAtivo", "customer inactive", [](FatosGravacao& f) { f.clienteAtivo = false; },
       Esperado{u8("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")}},
      {"AgenteAtivo", "agent inactive", [](FatosGravacao& f) { f.agenteAtivo = false; },
       Esperado{u8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")}},
      {"CobrancaFrete", "freight charged with modality 1",
       [](FatosGravacao& f) {
         // Charging freight to the customer is refused for modality 1 and accepted for 3 in the
         // row below. Modality 0 is the other one that the message allows.
         f.linha.set("CODIGO_MODALIDADE_FRETE", db::Value(1));
         f.linha.set("COBRAR_FRETE_VENDA", db::Value(1));
       },
       Esperado{u8("Atenção! Só é permitido cobrar frete do cliente caso a modalidade for ZERO ou TRÊS! ")}},
      {"CobrancaFrete", "freight charged with modality 3",
       [](FatosGravacao& f) {
         f.linha.set("CODIGO_MODALIDADE_FRETE", db::Value(3));
         f.linha.set("COBRAR_FRETE_VENDA", db::Value(1));
       },
       std::nullopt},
  };
  for (const Caso& c : casos) {
    FatosGravacao f = pedido();
    c.ajusta(f);
    const RegraGravacao& regra = RegraGravacaoPorNome(c.regra);
    const std::optional<RecusaPedido> r = regra.verifica(f);
    // Stops the test on a mismatch, because the lines below read both results and that is valid
    // only when both hold a refusal. When neither does, the row is finished.
    ASSERT_EQ(r.has_value(), c.recusa.has_value()) << c.regra << ": " << c.como;
    if (!r) continue;
    EXPECT_EQ(r->mensagem, c.recusa->mensagem) << c.regra << ": " << c.como;
    EXPECT_EQ(r->tipo, c.recusa->tipo) << c.regra << ": " << c.como;
    EXPECT_EQ(r->foco, c.recusa->foco) << c.regra << ": " << c.como;
  }
}

// What a refusal carries besides its message: a silent stop, a question, a caption, the category flag.
TEST(RegrasGravacao, RefusalsCarryTheirCaptionQuestionAndEditorState) {
  FatosGravacao f = pedido();
  f.categoriaValida = false;
  // Here the check is expected to stop the save without a message of its own, which fits the empty
  // text expected for the same rule in the table above.
  const auto categoria = RegraGravacaoPorNome("CategoriaAtiva").verifica(f);
  EXPECT_TRUE(categoria->silencioso) << "the category check has told the user itself";

  // Each block starts again from the base order so that facts set for one rule do not leak into
  // the next.
  f = pedido();
  // Both dates stay empty: the mere presence of a duplicate raises the question, and the dates
  // serve only the message.
  f.duplicado = PedidoDuplicado{};
  const auto duplicado = RegraGravacaoPorNome("EntregaDuplicada").verifica(f);
  EXPECT_TRUE(duplicado->confirmacao);
  EXPECT_FALSE(duplicado->silencioso);

  f = pedido();
  f.itensSemGrupoIcms = {"P8 X"};
  // This refusal takes its caption from the screen title set in pedido(), while the two limit
  // rules below use a fixed caption of their own.
  EXPECT_EQ(RegraGravacaoPorNome("GrupoIcmsDosItens").verifica(f)->titulo, u8("Digitação Pedido Venda"));

  f = pedido();
  f.ultrapassouCredito = f.ultrapassouLimitePedido = true;
  EXPECT_EQ(RegraGravacaoPorNome("LimiteCredito").verifica(f)->titulo, u8(".:: Advertência ::."));
  EXPECT_EQ(RegraGravacaoPorNome("LimitePedido").verifica(f)->titulo, u8(".:: Advertência ::."));

  f = pedido();
  f.validaSuframa = f.suframaVencida = true;
  f.suframa = "1";
  ASSERT_TRUE(RegraGravacaoPorNome("Suframa").verifica(f));
  // The flag belongs to the rule and not to the single refusal, so it is read from the rule book
  // entry.
  EXPECT_TRUE(RegraGravacaoPorNome("Suframa").invalidaCategoria) << "the editor asks for the category again";

  // only the rules that write rows have a write step; only SUFRAMA asks for the category again
  for (const RegraGravacao& r : RegrasGravacao()) {
    // Names are turned into std::string so that the text is compared and not the pointer. Because
    // the loop covers every rule, giving another one a write step or the category flag fails here
    // until the expectation is extended.
    EXPECT_EQ(r.grava != nullptr, std::string(r.nome) == "NumeroReservado" || std::string(r.nome) == "DistribuicaoRede")
        << r.nome;
    EXPECT_EQ(r.invalidaCategoria, std::string(r.nome) == "Suframa") << r.nome;
  }
}

// The columns the rules derive, and what the editor is told to show.
TEST(RegrasGravacao, DerivedColumnsAndScreenEffects) {
  // verifica does more than judge: when it passes, it may also write columns into the order. Each
  // row sets facts, runs the rule and reads one column back, so a rule that fills two columns
  // needs two rows. A null expected value means that the rule must clear the column.
  struct Caso {
    const char* regra;
    const char* como;
    std::function<void(FatosGravacao&)> ajusta;
    const char* coluna;
    db::Value esperado;
  };
  // Values already in a column show whether a rule overwrites it. ORIGEM "P" survives when the
  // order comes from the list, but becomes "R" from the re-invoicing screen. A discount of 3 is
  // cleared when there is no agreement, whereas an agreement of 2.5 and 1 fills the discount value
  // and the amount to add.
  const Caso casos[] = {
      {"TipoFrete", "modality 4", [](FatosGravacao& f) { f.linha.set("CODIGO_MODALIDADE_FRETE", db::Value(4)); },
       "TIPO_FRETE", db::Value("F")},
      {"TipoFrete", "modality 9", [](FatosGravacao& f) { f.linha.set("CODIGO_MODALIDADE_FRETE", db::Value(9)); },
       "TIPO_FRETE", db::Value("C")},
      {"RegiaoDeVenda", "the customer's region",
       [](FatosGravacao& f) {
         // Zero means no region, so the customer's region 7 is taken over. This is the passing
         // counterpart of the refusal for a customer without a region.
         f.linha.set("SEQUENCIAL_REGIAO_VENDA", db::Value(0));
         f.regiaoCliente = db::Value(7);
       },
       "SEQUENCIAL_REGIAO_VENDA", db::Value(7)},
      {"EquipeDeVenda", "entry by region clears the team id",
       [](FatosGravacao& f) { f.linha.set("ID_EQUIPE_VENDA", db::Value(5)); }, "ID_EQUIPE_VENDA", db::Value()},
      {"EquipeDeVenda", "the team's id",
       [](FatosGravacao& f) {
         // The order holds the team's code, 50, and the rule looks up its id, 5. The two must not
         // be confused: the code is what the user enters, the id is what the rule derives.
         f.ctx.filtroDigitacao = "E";
         f.linha.set("CODIGO_EQUIPE_VENDA", db::Value(50));
         f.equipe = EquipeVenda{db::Value(5), db::Value("Equipe")};
       },
       "ID_EQUIPE_VENDA", db::Value(5)},
      {"EquipeDeVenda", "the team's description",
       [](FatosGravacao& f) {
         f.ctx.filtroDigitacao = "E";
         f.linha.set("CODIGO_EQUIPE_VENDA", db::Value(50));
         f.equipe = EquipeVenda{db::Value(5), db::Value("Equipe")};
       },
       "DESCRICAO_EQUIPE_VENDA", db::Value("Equipe")},
      {"ChaveTabelaPreco", "key of the number", [](FatosGravacao& f) { f.chaveTabela = db::Value(20); },
       "SEQUENCIAL_TABELA_PRECO", db::Value(20)},
      {"ChaveCondicaoPagamento", "no such condition", [](FatosGravacao& f) { f.chaveCondicao = db::Value(); },
       "SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value()},
      {"LocalEntrega", "the combo's place", [](FatosGravacao& f) { f.ctx.localEntrega = db::Value(4); },
       "SEQUENCIAL_LOCAL_ENTREGA", db::Value(4)},
      {"SecaoComercial", "customer without sections",
       [](FatosGravacao& f) { f.linha.set("ID_SECAO_COMERCIAL", db::Value(6)); }, "ID_SECAO_COMERCIAL", db::Value()},
      {"SecaoComercial", "a section of the customer",
       [](FatosGravacao& f) {
         // Two sections and the default answer that section 6 is among them, so the column keeps
         // its value. In the row before, the customer has no sections and the same 6 is cleared.
         f.linha.set("ID_SECAO_COMERCIAL", db::Value(6));
         f.secoesDoCliente = 2;
       },
       "ID_SECAO_COMERCIAL", db::Value(6)},
      {"SituacaoRegistroCliente", "the registry's status", [](FatosGravacao& f) { f.situacaoSefaz = "B"; },
       "SITUACAO_SINTEGRA", db::Value("B")},
      {"SituacaoRegistroCliente", "its text", [](FatosGravacao& f) { f.situacaoSefaz = "B"; },
       "DESCRICAO_SITUACAO_SINTEGRA", db::Value("NÃO HABILITADO - VENDA BLOQUEADA!")},
      {"SituacaoRegistroRemessa", "asked", [](FatosGravacao& f) { f.situacaoRemessa = "H"; }, "SITUACAO_SEFAZ_REMESSA",
       db::Value("H")},
      {"SituacaoRegistroRemessa", "not asked",
       [](FatosGravacao& f) { f.linha.set("SITUACAO_SEFAZ_REMESSA", db::Value("B")); }, "SITUACAO_SEFAZ_REMESSA",
       db::Value()},
      {"OrigemPedido", "from the re-invoicing screen", [](FatosGravacao& f) { f.ctx.origem = "BO"; }, "ORIGEM",
       db::Value("R")},
      {"OrigemPedido", "from the list", [](FatosGravacao& f) { f.linha.set("ORIGEM", db::Value("P")); }, "ORIGEM",
       db::Value("P")},
      {"AcordoComercial", "an agreement",
       [](FatosGravacao& f) { f.acordo = std::make_pair(db::Value(2.5), db::Value(1)); }, "CONDICAO_DESCONTO_VALOR",
       db::Value(2.5)},
      {"AcordoComercial", "an agreement's amount to add",
       [](FatosGravacao& f) { f.acordo = std::make_pair(db::Value(2.5), db::Value(1)); },
       "CONDICAO_DESCONTO_ACRESCER", db::Value(1)},
      {"AcordoComercial", "none",
       [](FatosGravacao& f) { f.linha.set("CONDICAO_DESCONTO_VALOR", db::Value(3)); }, "CONDICAO_DESCONTO_VALOR",
       db::Value()},
      {"SetorVenda", "the region's sector", [](FatosGravacao& f) { f.setorVenda = db::Value(12); },
       "SEQUENCIAL_SETOR_VENDA", db::Value(12)},
  };
  for (const Caso& c : casos) {
    FatosGravacao f = pedido();
    c.ajusta(f);
    // The rule must pass here, since a derived column means something only on an order that is let
    // through.
    EXPECT_FALSE(RegraGravacaoPorNome(c.regra).verifica(f).has_value()) << c.regra << ": " << c.como;
    EXPECT_TRUE(MesmoValor(f.linha.v(c.coluna), c.esperado))
        << c.regra << ": " << c.como << " -> " << f.linha.v(c.coluna).asString();
  }

  // the editor is told what the registry said, and only then
  FatosGravacao f = pedido();
  // Both rules run first without any answer from the registry. The status label is left unset,
  // meaning no change on screen, whereas the consignment panel is explicitly told to hide.
  RegraGravacaoPorNome("SituacaoRegistroCliente").verifica(f);
  RegraGravacaoPorNome("SituacaoRegistroRemessa").verifica(f);
  EXPECT_FALSE(f.tela.situacaoSefaz.has_value()) << "not asked: the label stays";
  EXPECT_EQ(f.tela.painelRemessa, std::optional<bool>(false));
  // The same facts are used again on purpose: the second run has to turn the panel from hidden to
  // shown, and the label now receives the status "N".
  f.situacaoSefaz = "N";
  f.remessaNegativada = true;
  RegraGravacaoPorNome("SituacaoRegistroCliente").verifica(f);
  RegraGravacaoPorNome("SituacaoRegistroRemessa").verifica(f);
  EXPECT_EQ(f.tela.situacaoSefaz, std::optional<QString>("N"));
  EXPECT_EQ(f.tela.painelRemessa, std::optional<bool>(true));
}

}  // namespace
