#pragma once
// Which of the order editor's fields are enabled or shown, as one function of the order's state.
//
// The editor reads the facts (the order's columns, its dataset state, where it was opened from,
// the company's parameters and what the user may do) and applies the answer to its controls;
// the function itself touches no widget and reads no database, so it is tested as a table.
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
  bool temItens = false, primeiroItemExpedido = false;
  bool matrizConhecida = true;  // the customer's head office is known (or the customer not read)
  bool botaoFecharDizFechar = true;

  // The user typing: an agent (with its type, "S" supervisor, "G" manager) or not.
  bool representanteDigitando = false;
  QString tipoRepresentante;

  // Parameters.
  bool corteAutomatico = false;
  int obsCorpoNota = 0, obsFaturamento = 0;  // PED_EXIBIR_OBS_*: 1 shows the box
  QString filtroDigitacao;                   // "E": the order starts from the sales team
  int gerarRomaneioPedido = 0;
  bool freteNoPedido = false, usuarioVeFrete = false;
  QString calculoFaturamento, formaFaturamento;
  bool buscaEspecieCobranca = false;  // the species comes from the customer, never typed
  bool permiteLiberarPreco = false;
};

struct CamposPedido {
  // The export tab as the customer's state says; unknown for a new order.
  std::optional<bool> abaExportacao;
  bool cortes = false;  // the cut list and cut buttons
  bool obsCorpoNota = false, obsFaturamento = false;
  int colunasObservacao = 2;
  bool equipeVenda = false;  // the sales-team line, and the first field
  bool ordemCarregamento = false;
  bool categoria = false;
  std::optional<bool> abasDescontoRemessa;  // hidden for a new order, left to the category otherwise
  bool habilitaPedidoSefaz = false;
  bool cobrarFrete = false;
  // Item buttons; nothing when the invoicing method leaves them as they are.
  std::optional<bool> adicionaItem, alteraItem, excluiItem;
  // The agent field for the user typing; nothing when the order's state leaves it.
  std::optional<bool> agenteSomenteLeitura, buscaAgenteDoUsuario;
  bool agente = false, buscaAgente = false, cliente = false;
  bool boletim = false, boletimHabilitado = false;
  bool notaDevolucao = false;
  bool somenteVisualizacao = false;
  // The order's and the invoice body's notes take typing: not once invoiced, never in a
  // read-only editor.
  bool observacoesEditaveis = false;
  bool liberarPrecoHabilitado = false, liberarPrecoVisivel = false;
  bool abaDistribuicao = false;
  bool especieBloqueada = false;
  bool situacaoPagamento = false;

  // The situation pass: nothing editable, an open order, or a closed, invoiced or cancelled one.
  enum class Situacao { SomenteLeitura, Aberta, Encerrada };
  Situacao situacao = Situacao::SomenteLeitura;
  // Open order.
  bool habilitaTudo = false;        // everything editable (not for an order derived from a chain order)
  bool travaAgenteCliente = false;  // an existing order keeps its agent and customer
  bool distribuicaoRedeMarcavel = false;
  bool secao = false;
  bool tabelaPeloCliente = false;  // the price table before the payment condition is decided
  bool tabela = false;             // and after: only while the order has no items
  // Closed order.
  bool reabre = false;  // "&Reabrir": everything read-only but the items grid
  bool fecharHabilitado = true;
  std::optional<bool> gradeDistribuicao;
  // Derived order: never closed here; its delivery date stays editable until invoiced.
  bool fecharBloqueado = false;
  bool dataEntregaDerivado = false;
};

CamposPedido camposPedido(const FatosCamposPedido& f);

// The collection species field of an order not yet closed: editable when the customer has not
// exactly one species for the condition, the order is not derived and the parameter lets it be typed.
bool especieHabilitada(int especiesCliente, bool derivado, bool buscaEspecieCobranca);

}  // namespace varno::orders
