// Which of the order editor's fields are enabled or shown, from the order's state.
#include "orders/CamposPedido.h"

#include <algorithm>

namespace varno::orders {

namespace {

// The item buttons under the invoicing method in use; nothing changes under method C.
void botoesItens(const FatosCamposPedido& f, CamposPedido& c) {
  if (f.calculoFaturamento == "METODO_C") return;
  const bool faturado = f.situacaoPed == "Faturado";
  auto aberto = [&] {
    c.adicionaItem = true;
    c.alteraItem = true;
    c.excluiItem = !f.primeiroItemExpedido;
  };
  auto fechado = [&] {
    c.adicionaItem = false;
    c.excluiItem = false;
  };
  auto refaturamento = [&] {
    c.adicionaItem = false;
    c.alteraItem = true;
    c.excluiItem = true;
  };
  if (f.formaFaturamento == "R") {
    // Invoiced by load: a sealed or shipped load takes no new items.
    if (f.origem == "BO" && !faturado) refaturamento();
    else if (f.semLacre && f.origem == "CA") aberto();
    else if (!f.modoEmbarque || faturado || f.refaturado) fechado();
    else aberto();
    return;
  }
  if (f.condicao == "FATURADO" || (f.refaturado && f.origem != "BO")) fechado();
  else if (f.origem == "CA") aberto();
  else if (f.origem == "BO") refaturamento();
  else fechado();
}

// The agent's field for a user who is an agent: by sales team only supervisors and managers
// choose another agent; a user who is not an agent types any.
void agenteDoUsuario(const FatosCamposPedido& f, CamposPedido& c) {
  const bool encerrada = f.condicao == "FATURADO" || f.condicao == "CANCELADO" || f.refaturado;
  if (encerrada) return;
  const bool porEquipe = f.filtroDigitacao == "E";
  const bool chefe = f.tipoRepresentante == "S" || f.tipoRepresentante == "G";
  if (f.representanteDigitando) {
    if (!porEquipe) return;
    c.agenteSomenteLeitura = !chefe;
    c.buscaAgenteDoUsuario = chefe;
  } else {
    c.agenteSomenteLeitura = false;
    c.buscaAgenteDoUsuario = true;
  }
}

void situacao(const FatosCamposPedido& f, CamposPedido& c) {
  using S = CamposPedido::Situacao;
  if (f.origem != "CA" && f.origem != "BO") {
    c.situacao = S::SomenteLeitura;
    return;
  }
  const bool aberta = !f.fechado && f.condicao != "FATURADO" && f.condicao != "CANCELADO" &&
                      (!f.refaturado || f.origem == "BO");
  if (aberta) {
    c.situacao = S::Aberta;
    c.habilitaTudo = !f.derivado;
    c.travaAgenteCliente = !f.derivado && f.editando;
    c.distribuicaoRedeMarcavel = !f.derivado && f.matrizConhecida;
    c.secao = f.inserindo;
    c.tabelaPeloCliente = !f.tabelaDoCliente && f.inserindo;
    c.tabela = !f.temItens;
    c.condicaoPagamento = f.itensGravados <= 0;
    if (f.distribuicaoRede) c.gradeDistribuicao = true;
  } else {
    c.situacao = S::Encerrada;
    c.reabre = f.fechado;
    c.fecharHabilitado = f.condicao == "CANCELADO" && !f.distribuicaoRede ? false : f.condicao != "FATURADO";
    c.notasCorrigiveis = f.notaDenegada;
    c.perguntaAoFechar = f.notaDenegada;
    if (f.distribuicaoRede) c.gradeDistribuicao = false;
  }
  if (f.especieInformada && !f.fechado)
    c.especie = especieHabilitada(f.especiesCliente, f.derivado, f.buscaEspecieCobranca);
  c.fecharBloqueado = f.derivado;
  c.dataEntregaDerivado = f.derivado && f.condicao != "FATURADO";
}

}  // namespace

// An export category or a customer abroad shows the export tab; a category that ships on account
// and order of another customer shows that customer's tab. A new order keeps the consignment
// tab hidden whatever its category says.
AbasCategoria abasCategoria(const FatosCamposPedido& f) {
  AbasCategoria a;
  if (!f.categoriaLida) {
    a.limpaPorto = true;
    return a;
  }
  a.exportacao = f.subOperacao == "EXP" || f.ufCliente == "EX";
  a.limpaPorto = !a.exportacao;
  a.remessa = f.geraNotaRemessa;
  a.painelRemessaNegativada = f.geraNotaRemessa && f.remessaNegativada;
  a.limpaRemessa = !f.geraNotaRemessa;
  return a;
}

// The planned quantity of an order negotiated as a whole is typed while the order is open; an
// order derived from another takes its quantity from it.
BotaoFechar botaoFechar(const FatosCamposPedido& f) {
  BotaoFechar b;
  b.texto = f.fechado ? QStringLiteral("&Reabrir") : QStringLiteral("&Fechar");
  b.quantidadeMix = !f.derivado && f.mixProduto;
  b.quantidadePrevistaOk = b.quantidadeMix ? f.quantidadePrevista : true;
  b.calcular = b.quantidadeMix && !f.fechado && f.temItens;
  b.previstaEditavel = b.quantidadeMix && !f.fechado;
  return b;
}

std::optional<bool> numeracaoReservada(const FatosCamposPedido& f) {
  if (!f.paisComNumeracao) return std::nullopt;
  return f.numeracaoReservada;
}

CamposPedido camposPedido(const FatosCamposPedido& f) {
  CamposPedido c;
  c.abas = abasCategoria(f);
  if (!f.editando) c.abas.remessa = false;
  c.cortes = f.corteAutomatico;
  c.obsCorpoNota = f.obsCorpoNota == 1;
  c.obsFaturamento = f.obsFaturamento == 1;
  c.colunasObservacao = std::max(1, (c.obsCorpoNota ? 1 : 0) + (c.obsFaturamento ? 1 : 0) + 2);
  c.equipeVenda = f.filtroDigitacao == "E";
  c.numeroReservado = f.editando && numeracaoReservada(f).value_or(false);
  c.ordemCarregamento = f.gerarRomaneioPedido == 0;
  c.categoria = f.situacao != "F" && !f.derivado;
  c.secaoVisivel = f.emEdicao && f.clienteTemSecao;
  if (!f.editando) c.abasDescontoRemessa = false;
  if (f.editando) c.limitePorDia = f.limitePorDia;
  c.dataEntrega = f.dataEntrega;
  c.habilitaPedidoSefaz = f.situacaoSintegra == "N";
  c.cobrarFrete = f.freteNoPedido && f.usuarioVeFrete;
  botoesItens(f, c);
  agenteDoUsuario(f, c);
  // An existing order keeps its agent and customer.
  c.agente = !f.editando;
  c.cliente = !f.editando;
  const bool porEquipe = f.filtroDigitacao == "E";
  c.buscaAgente = !f.editando && (!(porEquipe && f.representanteDigitando) || f.tipoRepresentante == "S" ||
                                  f.tipoRepresentante == "G");
  c.boletim = f.origem == "BO";
  c.boletimHabilitado = c.boletim && f.emEdicao && f.situacaoPed != "Faturado";
  c.consultaSefaz = f.consultaSefaz;
  c.notaDevolucao = f.editando && f.notaDevolucao;
  c.somenteVisualizacao = f.visualizaPedido || f.origem == "CO";
  c.fechar = botaoFechar(f);
  c.liberarPrecoHabilitado = !f.fechado && !f.derivado;
  c.liberarPrecoVisivel = f.permiteLiberarPreco;
  c.colunasTabela = f.multiTabela;
  c.abaDistribuicao = f.distribuicaoRede;
  c.especieBloqueada = f.buscaEspecieCobranca;
  c.pedidoClienteEditavel = f.derivadoSemNotaAutorizada;
  c.situacaoPagamento = f.tipoEspecieCobranca == "CT";
  c.historicoReentrega = f.reentregaComHistorico;
  situacao(f, c);
  c.situacaoIndecisa = !f.situacaoLida;
  c.observacoesEditaveis = !f.faturamento && c.situacao != CamposPedido::Situacao::SomenteLeitura;
  return c;
}

bool especieHabilitada(int especiesCliente, bool derivado, bool buscaEspecieCobranca) {
  return especiesCliente != 1 && !derivado && !buscaEspecieCobranca;
}

}  // namespace varno::orders
