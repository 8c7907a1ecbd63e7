// Which of the order editor's fields are enabled or shown, from the order's state, as tables.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "orders/CamposPedido.h"

using namespace varno::orders;

namespace {

using Situacao = CamposPedido::Situacao;

// An open order of the list being edited, typed by a user who is not an agent.
FatosCamposPedido aberto() {
  // Baseline for the tables below: a row's change is applied to a fresh copy, so the row states
  // just what differs from an open order. Facts not set here keep the defaults of
  // FatosCamposPedido. Changing a value here moves the starting point of every test that calls
  // aberto().
  FatosCamposPedido f;
  f.origem = "CA";
  f.editando = true;
  f.emEdicao = true;
  f.situacao = "E";
  f.situacaoPed = "Pendente";
  f.condicao = "ABERTO";
  f.semLacre = true;
  f.ufCliente = "SP";
  f.calculoFaturamento = "METODO_A";
  f.formaFaturamento = "P";
  return f;
}

// The outer test asks whether there is an answer, the inner one what it is, so an empty optional
// gives "-" and stays distinct from "nao". A failed comparison then prints one of three short
// words.
std::string str(std::optional<bool> v) { return v ? (*v ? "sim" : "nao") : "-"; }

// The starting order has formaFaturamento "P"; rows that set "R" take the by-load rules, where
// semLacre, modoEmbarque and situacaoPed also count. An empty expectation means camposPedido gives
// no decision for that button, which is different from disabling it.
TEST(CamposPedido, ItemButtonsFollowTheInvoicingFormOriginAndStatus) {
  struct Caso {
    const char* nome;
    // Receives the order from aberto() by reference and edits it in place; an empty lambda body
    // tests the baseline itself.
    std::function<void(FatosCamposPedido&)> muda;
    // Three states per button: true, false, or empty for no decision. An invoiced order, for
    // instance, expects false, empty, false: adding and deleting are refused while altering is
    // left undecided.
    std::optional<bool> adiciona, altera, exclui;
  };
  const std::optional<bool> nada;
  const Caso casos[] = {
      {"open order of the list", [](auto&) {}, true, true, true},
      {"open order whose first item is shipped", [](auto& f) { f.primeiroItemExpedido = true; }, true, true, false},
      {"invoiced order", [](auto& f) { f.condicao = "FATURADO"; }, false, nada, false},
      {"re-invoiced order seen from the list", [](auto& f) { f.refaturado = true; }, false, nada, false},
      {"re-invoicing", [](auto& f) { f.origem = "BO"; }, false, true, true},
      {"re-invoiced order in re-invoicing", [](auto& f) { f.origem = "BO"; f.refaturado = true; }, false, true, true},
      {"opened from a manifest", [](auto& f) { f.origem = "CO"; }, false, nada, false},
      {"method C leaves the buttons", [](auto& f) { f.calculoFaturamento = "METODO_C"; }, nada, nada, nada},
      // Invoiced by load.
      {"by load, unsealed, from the list", [](auto& f) { f.formaFaturamento = "R"; }, true, true, true},
      {"by load, sealed, no shipping mode",
       [](auto& f) { f.formaFaturamento = "R"; f.semLacre = false; }, false, nada, false},
      {"by load, sealed, shipping mode",
       [](auto& f) { f.formaFaturamento = "R"; f.semLacre = false; f.modoEmbarque = true; }, true, true, true},
      {"by load, sealed, shipping mode, invoiced",
       [](auto& f) {
         // Same facts as the row before plus the "Faturado" status. That one change turns three
         // enabled buttons into false, empty, false, so the status outranks the shipping mode.
         f.formaFaturamento = "R";
         f.semLacre = false;
         f.modoEmbarque = true;
         f.situacaoPed = "Faturado";
       },
       false, nada, false},
      {"by load, re-invoicing not invoiced", [](auto& f) { f.formaFaturamento = "R"; f.origem = "BO"; }, false, true,
       true},
      {"by load, re-invoicing invoiced, unsealed",
       [](auto& f) {
         // semLacre is still true from aberto(). The preceding row, without "Faturado", allows
         // altering and deleting in origin "BO"; the status withdraws both, and altering goes to
         // empty, not to false.
         f.formaFaturamento = "R";
         f.origem = "BO";
         f.situacaoPed = "Faturado";
       },
       false, nada, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Rebuilt on each pass so that no change from one row leaks into the next.
    FatosCamposPedido f = aberto();
    c.muda(f);
    const CamposPedido r = camposPedido(f);
    // Compared through str() so that an undecided button cannot pass for a disabled one.
    EXPECT_EQ(str(r.adicionaItem), str(c.adiciona));
    EXPECT_EQ(str(r.alteraItem), str(c.altera));
    EXPECT_EQ(str(r.excluiItem), str(c.exclui));
  }
}

// Two answers about the agent field are optional and three are plain flags. The optional ones are
// empty when the order's state or the kind of user leaves the field alone; the plain ones then
// still carry a definite true or false.
TEST(CamposPedido, TheAgentFieldDependsOnWhoTypesTheOrder) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposPedido&)> muda;
    // Both empty for a cancelled or re-invoiced order and for an agent typing without the sales
    // team filter; in the other rows exactly one of the two is true.
    std::optional<bool> somenteLeitura, buscaDoUsuario;
    bool agente, busca, cliente;
  };
  const std::optional<bool> nada;
  const Caso casos[] = {
      {"existing order, not an agent", [](auto&) {}, false, true, false, false, false},
      {"new order, not an agent", [](auto& f) { f.editando = false; f.inserindo = true; }, false, true, true, true, true},
      {"new order by an agent, free typing",
       [](auto& f) {
         // aberto() describes an order being edited, so a new order has to clear editando as well
         // as set inserindo; setting inserindo alone would describe both at once.
         f.editando = false;
         f.inserindo = true;
         // With no filtroDigitacao set, the two optional answers stay empty while agente, busca
         // and cliente are all true.
         f.representanteDigitando = true;
       },
       nada, nada, true, true, true},
      {"new order by a seller, by sales team",
       [](auto& f) {
         f.editando = false;
         f.inserindo = true;
         f.representanteDigitando = true;
         // Filter "E" makes tipoRepresentante matter. With "V" the field becomes read-only and
         // both search answers are false, yet agente stays true: that flag alone does not mean the
         // field can be typed in.
         f.filtroDigitacao = "E";
         f.tipoRepresentante = "V";
       },
       true, false, true, false, true},
      {"new order by a supervisor, by sales team",
       [](auto& f) {
         f.editando = false;
         f.inserindo = true;
         f.representanteDigitando = true;
         f.filtroDigitacao = "E";
         // Differs from the preceding row in this letter only, and flips somenteLeitura to false
         // and both search answers to true.
         f.tipoRepresentante = "S";
       },
       false, true, true, true, true},
      {"new order by a manager, by sales team",
       [](auto& f) {
         f.editando = false;
         f.inserindo = true;
         f.representanteDigitando = true;
         f.filtroDigitacao = "E";
         // "G" expects the same five answers as "S"; a change that separates the two has to update
         // this row.
         f.tipoRepresentante = "G";
       },
       false, true, true, true, true},
      {"cancelled order leaves the agent field", [](auto& f) { f.condicao = "CANCELADO"; }, nada, nada, false, false,
       false},
      {"re-invoiced order leaves the agent field", [](auto& f) { f.refaturado = true; }, nada, nada, false, false,
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FatosCamposPedido f = aberto();
    c.muda(f);
    const CamposPedido r = camposPedido(f);
    EXPECT_EQ(str(r.agenteSomenteLeitura), str(c.somenteLeitura));
    EXPECT_EQ(str(r.buscaAgenteDoUsuario), str(c.buscaDoUsuario));
    EXPECT_EQ(r.agente, c.agente);
    EXPECT_EQ(r.buscaAgente, c.busca);
    EXPECT_EQ(r.cliente, c.cliente);
  }
}

// Situacao is the broad outcome and the six flags refine it. They are not implied by it: rows
// ending in Encerrada differ in reabre and fecharHabilitado, and rows ending in Aberta differ in
// habilitaTudo.
TEST(CamposPedido, TheSituationPassByOriginAndStatus) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposPedido&)> muda;
    Situacao situacao;
    // The rows fill these by position and all six are bool, so a swapped pair still compiles. Keep
    // this order in step with the rows when adding a flag.
    bool habilitaTudo, travaAgenteCliente, reabre, fecharHabilitado, fecharBloqueado, dataEntregaDerivado;
  };
  const Caso casos[] = {
      {"open order of the list", [](auto&) {}, Situacao::Aberta, true, true, false, true, false, false},
      {"new order", [](auto& f) { f.editando = false; f.inserindo = true; }, Situacao::Aberta, true, false, false,
       true, false, false},
      {"opened from a manifest", [](auto& f) { f.origem = "CO"; }, Situacao::SomenteLeitura, false, false, false,
       true, false, false},
      {"closed order", [](auto& f) { f.fechado = true; }, Situacao::Encerrada, false, false, true, true, false, false},
      {"invoiced order", [](auto& f) { f.condicao = "FATURADO"; }, Situacao::Encerrada, false, false, false, false,
       false, false},
      {"cancelled order", [](auto& f) { f.condicao = "CANCELADO"; }, Situacao::Encerrada, false, false, false, false,
       false, false},
      {"cancelled chain order can be reopened",
       [](auto& f) {
         // A plain cancelled order expects fecharHabilitado false; distribuicaoRede turns that one
         // answer to true while the situation stays Encerrada and reabre stays false.
         f.condicao = "CANCELADO";
         f.distribuicaoRede = true;
       },
       Situacao::Encerrada, false, false, false, true, false, false},
      {"re-invoiced order from the list", [](auto& f) { f.refaturado = true; }, Situacao::Encerrada, false, false,
       false, true, false, false},
      {"re-invoiced order in re-invoicing",
       [](auto& f) {
         // From the list, refaturado alone gives Encerrada. Together with origin "BO" the order
         // expects the same answers as the open order in the first row.
         f.refaturado = true;
         f.origem = "BO";
       },
       Situacao::Aberta, true, true, false, true, false, false},
      {"derived order", [](auto& f) { f.derivado = true; }, Situacao::Aberta, false, false, false, true, true, true},
      {"derived order invoiced",
       [](auto& f) {
         // A derived order that is still open has fecharHabilitado and fecharBloqueado both true,
         // so neither is the negation of the other. Once invoiced, fecharBloqueado remains true
         // while fecharHabilitado and dataEntregaDerivado drop to false.
         f.derivado = true;
         f.condicao = "FATURADO";
       },
       Situacao::Encerrada, false, false, false, false, true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FatosCamposPedido f = aberto();
    c.muda(f);
    const CamposPedido r = camposPedido(f);
    EXPECT_EQ(r.situacao, c.situacao);
    EXPECT_EQ(r.habilitaTudo, c.habilitaTudo);
    EXPECT_EQ(r.travaAgenteCliente, c.travaAgenteCliente);
    EXPECT_EQ(r.reabre, c.reabre);
    EXPECT_EQ(r.fecharHabilitado, c.fecharHabilitado);
    EXPECT_EQ(r.fecharBloqueado, c.fecharBloqueado);
    EXPECT_EQ(r.dataEntregaDerivado, c.dataEntregaDerivado);
  }
}

// The order's notes take typing while the order is not invoiced, never in a read-only editor;
// enabling an order without tax registration is offered only for status 'N'.
TEST(CamposPedido, NotesAndTheRegistryReleaseFollowTheOrder) {
  // The invoiced row here sets the faturamento flag, whereas other tables use condicao, situacao
  // or situacaoPed. These are separate facts, and setting one in a test does not set the others.
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposPedido&)> muda;
    bool observacoes, habilitaPedidoSefaz;
  };
  const Caso casos[] = {
      {"open order", [](auto&) {}, true, false},
      {"new order", [](auto& f) { f.editando = false; f.inserindo = true; }, true, false},
      {"registry did not enable the customer", [](auto& f) { f.situacaoSintegra = "N"; }, true, true},
      {"enabled afterwards", [](auto& f) { f.situacaoSintegra = "H"; }, true, false},
      {"closed, not invoiced", [](auto& f) { f.fechado = true; }, true, false},
      {"invoiced", [](auto& f) { f.faturamento = true; }, false, false},
      {"opened from a manifest", [](auto& f) { f.origem = "CO"; }, false, false},
      {"opened from a manifest, registry 'N'",
       [](auto& f) {
         // The two answers are independent: origin "CO" stops the notes from being edited, yet
         // status "N" still offers the release.
         f.origem = "CO";
         f.situacaoSintegra = "N";
       },
       false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FatosCamposPedido f = aberto();
    c.muda(f);
    const CamposPedido r = camposPedido(f);
    EXPECT_EQ(r.observacoesEditaveis, c.observacoes);
    EXPECT_EQ(r.habilitaPedidoSefaz, c.habilitaPedidoSefaz);
  }
}

// One order is changed step by step here, so the expectations depend on the order of the
// statements. Each later call to aberto() drops what was accumulated before it.
TEST(CamposPedido, AnOpenOrderLocksPriceTableAndSectionByItsState) {
  FatosCamposPedido f = aberto();
  CamposPedido r = camposPedido(f);
  EXPECT_FALSE(r.secao);
  EXPECT_FALSE(r.tabelaPeloCliente);
  EXPECT_TRUE(r.tabela);
  EXPECT_TRUE(r.distribuicaoRedeMarcavel);
  EXPECT_FALSE(r.gradeDistribuicao.has_value());

  // Three facts change together and the expectations below hold for the combination. The
  // distribution grid goes from no answer to "sim" now that distribuicaoRede is set.
  f.temItens = true;
  f.matrizConhecida = false;
  f.distribuicaoRede = true;
  r = camposPedido(f);
  EXPECT_FALSE(r.tabela);  // an order with items keeps its table
  EXPECT_FALSE(r.distribuicaoRedeMarcavel);
  EXPECT_EQ(str(r.gradeDistribuicao), "sim");

  // Starts over, since items and chain distribution from the previous step would otherwise carry
  // into the new order.
  f = aberto();
  f.editando = false;
  f.inserindo = true;
  // Both answers were false for the existing order at the top of the test; being a new order is
  // what opens them.
  EXPECT_TRUE(camposPedido(f).secao);
  EXPECT_TRUE(camposPedido(f).tabelaPeloCliente);
  // A table already fixed by the customer withdraws tabelaPeloCliente even though the order is
  // still new.
  f.tabelaDoCliente = true;
  EXPECT_FALSE(camposPedido(f).tabelaPeloCliente);

  f = aberto();
  // Closing a chain order gives a definite "nao" for the grid, not the empty answer of an order
  // without chain distribution.
  f.fechado = true;
  f.distribuicaoRede = true;
  EXPECT_EQ(str(camposPedido(f).gradeDistribuicao), "nao");
}

// Each row carries its own check because the rows look at different parts of the result. Related
// rows come in pairs where one fact is added or removed, which shows which fact decides.
TEST(CamposPedido, PanelsAndTabsFollowParametersAndTheOrder) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposPedido&)> muda;
    // Returns one combined verdict, so a failure shows the row's name from the trace and not which
    // of the joined conditions was false.
    std::function<bool(const CamposPedido&)> confere;
  };
  const Caso casos[] = {
      {"export tab for an export customer",
       [](auto& f) {
         // Both facts are needed: a later row sets "EX" without categoriaLida and expects no
         // export tab.
         f.categoriaLida = true;
         f.ufCliente = "EX";
       },
       [](const CamposPedido& c) { return c.abas.exportacao && !c.abas.limpaPorto; }},
      {"export tab for an export category",
       [](auto& f) {
         // ufCliente is still "SP" here, so the "EXP" sub-operation is enough by itself once the
         // category has been read.
         f.categoriaLida = true;
         f.subOperacao = "EXP";
       },
       [](const CamposPedido& c) { return c.abas.exportacao; }},
      {"no export tab for others: the port goes with it", [](auto& f) { f.categoriaLida = true; },
       [](const CamposPedido& c) { return !c.abas.exportacao && c.abas.limpaPorto; }},
      {"no category: no export tab even abroad, consignment as it is",
       [](auto& f) { f.ufCliente = "EX"; },
       [](const CamposPedido& c) {
         // For an optional, ! is true when it holds nothing, while == false is true when it holds
         // a no. The two spellings in these rows therefore ask different things and cannot be
         // swapped.
         return !c.abas.exportacao && c.abas.limpaPorto && !c.abas.remessa && !c.abas.limpaRemessa;
       }},
      {"a category without consignment hides its tab and clears its customer", [](auto& f) { f.categoriaLida = true; },
       [](const CamposPedido& c) {
         return c.abas.remessa == false && c.abas.painelRemessaNegativada == false && c.abas.limpaRemessa;
       }},
      {"consignment with a customer once found inactive",
       [](auto& f) {
         // Without geraNotaRemessa the preceding row expects the tab hidden and the customer
         // cleared; with it the tab shows and nothing is cleared. remessaNegativada adds the extra
         // panel.
         f.categoriaLida = true;
         f.geraNotaRemessa = true;
         f.remessaNegativada = true;
       },
       [](const CamposPedido& c) {
         return c.abas.remessa == true && c.abas.painelRemessaNegativada == true && !c.abas.limpaRemessa;
       }},
      {"a new order keeps the consignment tab hidden whatever its category",
       [](auto& f) {
         // The category facts are the ones that showed the tab for an existing order; being new
         // overrides them.
         f.editando = false;
         f.inserindo = true;
         f.categoriaLida = true;
         f.geraNotaRemessa = true;
       },
       [](const CamposPedido& c) { return c.abas.remessa == false && c.abasDescontoRemessa == false; }},
      {"an existing order leaves discount and consignment tabs", [](auto&) {},
       [](const CamposPedido& c) { return !c.abasDescontoRemessa; }},
      {"cuts by parameter", [](auto& f) { f.corteAutomatico = true; }, [](const CamposPedido& c) { return c.cortes; }},
      {"four note boxes",
       [](auto& f) {
         // With both parameters at 1 the layout has 4 columns; the next row, with neither box
         // shown, expects 2. The column count has to follow the boxes.
         f.obsCorpoNota = 1;
         f.obsFaturamento = 1;
       },
       [](const CamposPedido& c) { return c.obsCorpoNota && c.obsFaturamento && c.colunasObservacao == 4; }},
      {"a parameter other than 1 hides the box",
       [](auto& f) {
         // 2 and -1 are both non-zero, so this row fails if the parameters are tested for truth
         // instead of for equality with 1.
         f.obsCorpoNota = 2;
         f.obsFaturamento = -1;
       },
       [](const CamposPedido& c) { return !c.obsCorpoNota && !c.obsFaturamento && c.colunasObservacao == 2; }},
      {"sales team first", [](auto& f) { f.filtroDigitacao = "E"; },
       [](const CamposPedido& c) { return c.equipeVenda; }},
      {"loading order unless the manifest numbers it", [](auto& f) { f.gerarRomaneioPedido = 1; },
       [](const CamposPedido& c) { return !c.ordemCarregamento; }},
      {"category of an invoiced order", [](auto& f) { f.situacao = "F"; },
       [](const CamposPedido& c) { return !c.categoria; }},
      {"category of a derived order", [](auto& f) { f.derivado = true; },
       [](const CamposPedido& c) { return !c.categoria; }},
      {"freight for a user who sees it",
       [](auto& f) {
         // The parameter and the user's right must both hold; the next row keeps only the right
         // and expects no freight.
         f.freteNoPedido = true;
         f.usuarioVeFrete = true;
       },
       [](const CamposPedido& c) { return c.cobrarFrete; }},
      {"no freight without the parameter", [](auto& f) { f.usuarioVeFrete = true; },
       [](const CamposPedido& c) { return !c.cobrarFrete; }},
      {"bulletin items in re-invoicing", [](auto& f) { f.origem = "BO"; },
       [](const CamposPedido& c) { return c.boletim && c.boletimHabilitado; }},
      {"bulletin items of an invoiced order are shown, not enabled",
       [](auto& f) {
         // Visibility follows the origin, while enabling also needs an order that is not
         // "Faturado" and, as the next row shows, an editor in edit.
         f.origem = "BO";
         f.situacaoPed = "Faturado";
       },
       [](const CamposPedido& c) { return c.boletim && !c.boletimHabilitado; }},
      {"bulletin items out of edit", [](auto& f) { f.origem = "BO"; f.emEdicao = false; },
       [](const CamposPedido& c) { return c.boletim && !c.boletimHabilitado; }},
      {"return note of an existing order", [](auto& f) { f.notaDevolucao = true; },
       [](const CamposPedido& c) { return c.notaDevolucao; }},
      {"return note of a new order stays hidden",
       [](auto& f) {
         // The preceding row has the same notaDevolucao on an existing order and expects it shown;
         // a new order hides it regardless.
         f.notaDevolucao = true;
         f.editando = false;
         f.inserindo = true;
       },
       [](const CamposPedido& c) { return !c.notaDevolucao; }},
      {"view only from the consultation", [](auto& f) { f.visualizaPedido = true; },
       [](const CamposPedido& c) { return c.somenteVisualizacao; }},
      {"view only from a manifest", [](auto& f) { f.origem = "CO"; },
       [](const CamposPedido& c) { return c.somenteVisualizacao; }},
      {"price release for a user allowed, on an order not closed",
       [](auto& f) { f.permiteLiberarPreco = true; },
       [](const CamposPedido& c) { return c.liberarPrecoVisivel && c.liberarPrecoHabilitado; }},
      {"no price release on a closed order", [](auto& f) { f.fechado = true; },
       [](const CamposPedido& c) { return !c.liberarPrecoHabilitado; }},
      {"chain distribution tab", [](auto& f) { f.distribuicaoRede = true; },
       [](const CamposPedido& c) { return c.abaDistribuicao; }},
      {"card payment situation", [](auto& f) { f.tipoEspecieCobranca = "CT"; },
       [](const CamposPedido& c) { return c.situacaoPagamento; }},
      {"species taken from the customer", [](auto& f) { f.buscaEspecieCobranca = true; },
       [](const CamposPedido& c) { return c.especieBloqueada; }},
      {"the registry's blocked order can be enabled", [](auto& f) { f.situacaoSintegra = "N"; },
       [](const CamposPedido& c) { return c.habilitaPedidoSefaz; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FatosCamposPedido f = aberto();
    c.muda(f);
    EXPECT_TRUE(c.confere(camposPedido(f)));
  }
}

// Calls especieHabilitada directly. Zero or several species leave a choice to type, while exactly
// one leaves none; a derived order or a species taken from the customer blocks typing even with a
// count of 0.
TEST(CamposPedido, TheCollectionSpeciesIsTypedOnlyWhenTheCustomerHasNotExactlyOne) {
  struct Caso {
    int especies;
    bool derivado, busca, habilitada;
  };
  // Each entry names Caso because a braced list in a range-for takes its element type from the
  // entries; bare inner braces would not compile.
  for (const Caso& c : {Caso{0, false, false, true}, Caso{2, false, false, true}, Caso{1, false, false, false},
                        Caso{0, true, false, false}, Caso{0, false, true, false}}) {
    SCOPED_TRACE(c.especies);
    EXPECT_EQ(especieHabilitada(c.especies, c.derivado, c.busca), c.habilitada);
  }
}

}  // namespace

namespace {

// Checks botaoFechar by itself, then that camposPedido reports the same caption. The whole-order
// rules apply when mixProduto is set and the order is not derived; otherwise quantidadeMix is
// false and the planned quantity is accepted as it is.
TEST(CamposPedido, TheCloseButtonAndThePlannedQuantityOfAWholeOrder) {
  struct Caso {
    const char* nome;
    // Inputs in the order the rows list them; the loop copies them over aberto(). An entry of
    // false, false, true, false, false is an open whole order with no items and no planned
    // quantity.
    bool fechado, derivado, mix, temItens, prevista;
    // The ampersand belongs to the expected value: Qt uses it in button captions to mark the
    // shortcut letter, and the comparison covers the full string.
    const char* texto;
    // Expected answers. previstaOk is false only for the whole order with nothing planned, which
    // may still edit the quantity but not calculate. Closing a whole order keeps previstaOk true
    // and turns calcular and editavel off.
    bool quantidadeMix, previstaOk, calcular, editavel;
  };
  const Caso casos[] = {
      {"open order, per item", false, false, false, true, false, "&Fechar", false, true, false, false},
      {"closed order", true, false, false, true, false, "&Reabrir", false, true, false, false},
      {"whole order, open with items", false, false, true, true, true, "&Fechar", true, true, true, true},
      {"whole order, nothing planned yet", false, false, true, false, false, "&Fechar", true, false, false, true},
      {"whole order, closed", true, false, true, true, true, "&Reabrir", true, true, false, false},
      {"a derived order takes its quantity from its source", false, true, true, true, false, "&Fechar", false, true,
       false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    FatosCamposPedido f = aberto();
    f.fechado = c.fechado;
    f.derivado = c.derivado;
    f.mixProduto = c.mix;
    f.temItens = c.temItens;
    f.quantidadePrevista = c.prevista;
    const BotaoFechar b = botaoFechar(f);
    EXPECT_EQ(b.texto, QString::fromUtf8(c.texto));
    EXPECT_EQ(b.quantidadeMix, c.quantidadeMix);
    EXPECT_EQ(b.quantidadePrevistaOk, c.previstaOk);
    EXPECT_EQ(b.calcular, c.calcular);
    EXPECT_EQ(b.previstaEditavel, c.editavel);
    // Ties the two entry points together, so a caption rule changed in one and not in the other
    // fails here.
    EXPECT_EQ(camposPedido(f).fechar.texto, b.texto);
  }
}

// numeracaoReservada answers with an optional, and camposPedido turns it into a plain flag for the
// editor. Outside such a country the optional is empty and the flag is false.
TEST(CamposPedido, TheReservedNumberOnlyInTheCountryThatReservesIt) {
  FatosCamposPedido f = aberto();
  f.numeracaoReservada = true;
  EXPECT_FALSE(numeracaoReservada(f).has_value()) << "left as it is elsewhere";
  EXPECT_FALSE(camposPedido(f).numeroReservado);
  f.paisComNumeracao = true;
  EXPECT_EQ(numeracaoReservada(f), std::optional<bool>(true));
  EXPECT_TRUE(camposPedido(f).numeroReservado);
  f.numeracaoReservada = false;
  // Inside the country a missing reservation is a definite false, unlike the empty answer given
  // before paisComNumeracao was set.
  EXPECT_EQ(numeracaoReservada(f), std::optional<bool>(false));
  f.numeracaoReservada = true;
  // Country and reservation both hold again here, so the false below comes from the order being
  // new.
  f.editando = false;
  f.inserindo = true;
  EXPECT_FALSE(camposPedido(f).numeroReservado) << "a new order shows it only once its category is left";
}

// The facts accumulate from top to bottom and are never reset, so moving a block changes what the
// later expectations test.
TEST(CamposPedido, WhatTheSituationPassReadsBesidesTheRow) {
  FatosCamposPedido f = aberto();
  f.itensGravados = 0;
  EXPECT_TRUE(camposPedido(f).condicaoPagamento);
  f.itensGravados = 2;
  EXPECT_FALSE(camposPedido(f).condicaoPagamento) << "stored items fix the payment condition";
  EXPECT_FALSE(camposPedido(f).especie.has_value()) << "no species typed: left as it is";
  // The species gets an answer once one has been typed. With a single species for the customer
  // that answer is false, in line with especieHabilitada for a count of 1.
  f.especieInformada = true;
  f.especiesCliente = 1;
  EXPECT_EQ(camposPedido(f).especie, std::optional<bool>(false));
  // especieInformada and especiesCliente stay set, so the empty species below is due to the closed
  // state and not to missing input.
  f.fechado = true;
  f.condicao = "FECHADO";
  f.situacao = "F";
  EXPECT_FALSE(camposPedido(f).especie.has_value()) << "a closed order's species is not decided here";
  EXPECT_FALSE(camposPedido(f).notasCorrigiveis);
  EXPECT_FALSE(camposPedido(f).perguntaAoFechar);
  // The sole change since the two false expectations above: a denied note makes the notes
  // correctable and brings up the question on closing, even for an order in situation "F".
  f.notaDenegada = true;
  EXPECT_TRUE(camposPedido(f).notasCorrigiveis);
  EXPECT_TRUE(camposPedido(f).perguntaAoFechar);
  // When the situation could not be read the result says so through situacaoIndecisa, whatever the
  // other facts of this closed order are.
  f.situacaoLida = false;
  EXPECT_TRUE(camposPedido(f).situacaoIndecisa);
}

}  // namespace
