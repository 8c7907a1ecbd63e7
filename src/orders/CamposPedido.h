#pragma once
// Which of the order editor's fields are enabled or shown, as one function of the order's state.
//
// The editor reads the facts (the order's columns, its dataset state, where it was opened from,
// the company's parameters, the category and customer rows and what the user may do), each group
// once, and applies the answer to its controls; the function itself touches no widget and reads
// no database, so it is tested as a table.
#include <QString>
#include <optional>

namespace varno::orders {

struct FatosCamposPedido {
  // Where the editor was opened from: "CA" the order list, "BO" re-invoicing, "CO" a manifest.
  QString origem;
  bool visualizaPedido = false;  // the list's consultation opened it view-only
  bool faturamento = false;      // DATA_FATURAMENTO is set
  bool inserindo = false, editando = false;
  bool emEdicao = false;  // the order's dataset is in insert or edit

  // The order.
  QString situacao;          // SITUACAO
  QString situacaoPed;       // SITUACAO_PED, the derived status text ("Faturado"...)
  QString condicao;          // CONDICAO_PEDIDO: ABERTO, EXPEDIDO, FATURADO, CANCELADO
  QString situacaoSintegra;  // SITUACAO_SINTEGRA
  QString tipoEspecieCobranca;
  QString ufCliente;  // the customer's state as read when the order was shown
  bool fechado = false, derivado = false, refaturado = false, distribuicaoRede = false;
  bool semLacre = false;      // NUMERO_LACRE empty
  bool modoEmbarque = false;  // MODO_EMBARQUE above zero
  bool notaDevolucao = false;
  bool tabelaDoCliente = false;  // TABELA_CLIENTE filled
  bool dataEntrega = false;      // DATA_ENTREGA filled
  bool quantidadePrevista = false;  // QUANTIDADE_PREVISTA above zero
  bool especieInformada = false;    // ID_ESPECIE_COBRANCA filled
  bool temItens = false, primeiroItemExpedido = false;
  int itensGravados = 0;        // the order's items as stored
  bool matrizConhecida = true;  // the customer's head office is known (or the customer not read)
  int especiesCliente = 0;  // the customer's species allowed with the order's condition
  bool mixProduto = false;  // the price table negotiates the quantity of the whole order
  bool transferencia = false;              // made by a transfer order: only viewed here
  bool derivadoSemNotaAutorizada = false;  // derived, its invoice not authorised: its customer number is typed
  bool notaDenegada = false;               // its invoice was denied by the registry
  bool situacaoLida = true;                // what the situation pass asks could be read
  bool reentregaComHistorico = false;      // a redelivery with history rows

  // The category's row (nothing of it when the order has no category or it is not found).
  bool categoriaLida = false;
  QString subOperacao;             // "EXP": export sale
  bool geraNotaRemessa = false;    // shipment on account and order of another customer
  bool remessaNegativada = false;  // that customer was once found inactive at the registry
  bool numeracaoReservada = false;  // the invoice number is reserved on the order
  bool consultaSefaz = false;       // the customer's registry status is asked (false when it cannot be read)

  // The customer's row.
  bool clienteTemSecao = false;  // the customer takes price tables from commercial sections
  bool limitePorDia = false;     // the order limit is a day's

  // The user typing: an agent (with its type, "S" supervisor, "G" manager) or not.
  bool representanteDigitando = false;
  QString tipoRepresentante;

  // Parameters and configuration.
  bool corteAutomatico = false;
  int obsCorpoNota = 0, obsFaturamento = 0;  // PED_EXIBIR_OBS_*: 1 shows the box
  QString filtroDigitacao;                   // "E": the order starts from the sales team
  int gerarRomaneioPedido = 0;
  bool freteNoPedido = false, usuarioVeFrete = false;
  QString calculoFaturamento, formaFaturamento;
  bool buscaEspecieCobranca = false;  // the species comes from the customer, never typed
  bool permiteLiberarPreco = false;
  bool paisComNumeracao = false;  // the company's country reserves invoice numbers (5860)
  bool multiTabela = false;       // items carry their own price table
};

// The tabs the order's category decides, and the columns they take with them when they go.
struct AbasCategoria {
  bool exportacao = false;                      // "E&xportação"
  std::optional<bool> remessa;                  // "Remessa por Conta e Ordem" (nothing: as it is)
  std::optional<bool> painelRemessaNegativada;  // its warning of an inactive consignment customer
  bool limpaPorto = false;                      // SEQUENCIAL_PORTO goes with the export tab
  bool limpaRemessa = false;                    // the consignment customer and its note go with theirs
};

// The close button and the mixed quantity of the items tab.
struct BotaoFechar {
  QString texto;               // "&Fechar", or "&Reabrir" for a closed order
  bool quantidadeMix = false;  // the planned quantity group is shown
  bool quantidadePrevistaOk = true;  // the readiness of the planned quantity
  bool calcular = false;       // "&Calcular"
  bool previstaEditavel = false;
};

struct CamposPedido {
  AbasCategoria abas;
  bool cortes = false;  // the cut list and cut buttons
  bool obsCorpoNota = false, obsFaturamento = false;
  int colunasObservacao = 2;
  bool equipeVenda = false;  // the sales-team line, and the first field
  bool numeroReservado = false;  // the reserved invoice number
  bool ordemCarregamento = false;
  bool categoria = false;
  bool secaoVisivel = false;  // the commercial section line
  std::optional<bool> abasDescontoRemessa;  // hidden for a new order, left to the category otherwise
  std::optional<bool> limitePorDia;         // "Limite p/ Dia" (nothing: as it is)
  bool dataEntrega = false;  // "Data Entrega" ticked, its date typed
  bool habilitaPedidoSefaz = false;
  bool cobrarFrete = false;
  // Item buttons; nothing when the invoicing method leaves them as they are.
  std::optional<bool> adicionaItem, alteraItem, excluiItem;
  // The agent field for the user typing; nothing when the order's state leaves it.
  std::optional<bool> agenteSomenteLeitura, buscaAgenteDoUsuario;
  bool agente = false, buscaAgente = false, cliente = false;
  bool boletim = false, boletimHabilitado = false;
  bool consultaSefaz = false;
  bool notaDevolucao = false;
  bool somenteVisualizacao = false;
  BotaoFechar fechar;
  // The order's and the invoice body's notes take typing: not once invoiced, never in a
  // read-only editor.
  bool observacoesEditaveis = false;
  bool liberarPrecoHabilitado = false, liberarPrecoVisivel = false;  // an open order that is not derived
  bool colunasTabela = false;  // the items' own price table columns
  bool abaDistribuicao = false;
  bool especieBloqueada = false;
  bool pedidoClienteEditavel = false;  // the customer's order number of a derived order
  bool situacaoPagamento = false;
  bool historicoReentrega = false;

  // The situation pass: nothing editable, an open order, or a closed, invoiced or cancelled one.
  enum class Situacao { SomenteLeitura, Aberta, Encerrada };
  Situacao situacao = Situacao::SomenteLeitura;
  // A pass that could not read what it asks leaves nothing editable.
  bool situacaoIndecisa = false;
  // Open order.
  bool habilitaTudo = false;        // everything editable (not for an order derived from a chain order)
  bool travaAgenteCliente = false;  // an existing order keeps its agent and customer
  bool distribuicaoRedeMarcavel = false;
  bool secao = false;
  bool tabelaPeloCliente = false;  // the price table before the payment condition is decided
  bool tabela = false;             // and after: only while the order has no items
  bool condicaoPagamento = false;  // only while no item is stored
  // Closed order.
  bool reabre = false;  // "&Reabrir": everything read-only but the items grid
  bool fecharHabilitado = true;
  bool notasCorrigiveis = false;  // a denied invoice leaves the order's notes to be corrected and saved
  std::optional<bool> gradeDistribuicao;
  // Any order not closed with a species: the species field as the customer's species say.
  std::optional<bool> especie;
  // Derived order: never closed here; its delivery date stays editable until invoiced.
  bool fecharBloqueado = false;
  bool dataEntregaDerivado = false;
  // A closed order asks nothing about unsaved changes when the editor closes, but for its notes.
  bool perguntaAoFechar = true;
};

CamposPedido camposPedido(const FatosCamposPedido& f);

// The parts of camposPedido that a field's exit applies on its own.
AbasCategoria abasCategoria(const FatosCamposPedido& f);
BotaoFechar botaoFechar(const FatosCamposPedido& f);
// The reserved invoice number panel under the category: nothing outside the country that reserves them.
std::optional<bool> numeracaoReservada(const FatosCamposPedido& f);

// The collection species field of an order not yet closed: editable when the customer has not
// exactly one species for the condition, the order is not derived and the parameter lets it be typed.
bool especieHabilitada(int especiesCliente, bool derivado, bool buscaEspecieCobranca);

}  // namespace varno::orders
