#pragma once
// The order header's rule book as a table: named loaders read the facts a rule needs, the rule
// decides over them alone, and the list's before-post handler shows the first refusal.
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "orders/RegrasPedido.h"

namespace varno::orders {

// The CEP of a customer's address and the city it leads to (columns null when the joins find none).
struct EnderecoCliente {
  db::Value cep, idCidade, descricao, ibge;
};

// The latest blocking-history row of a customer.
struct BloqueioCliente {
  QString tipo;
  double motivo = 0;  // TIPO_MOTIVO
};

// A sales team of the user.
struct EquipeVenda {
  db::Value id, descricao;
};

// Another open order of the customer for the same delivery day.
struct PedidoDuplicado {
  db::Value entrega, digitacao;
};

// What the rules know when they decide. The row carries the columns earlier rules derived;
// the rest is read by each rule's loader just before that rule runs, so a read sees what the
// rules before it set and nothing is read past a refusal or an answer No. The defaults are
// the facts of an order every rule lets through.
struct FatosGravacao {
  FatosGravacao() = default;
  // The row being saved and its context; every fact below starts as "nothing found against it".
  FatosGravacao(LinhaPedido l, ContextoGravacao c) : linha(std::move(l)), ctx(std::move(c)) {}

  LinhaPedido linha;
  ContextoGravacao ctx;

  bool categoriaValida = true;  // ValidaCategoriaPedido (it told the user why itself)
  QStringList itensSemGrupoIcms;  // "code description" of items without a tax group row
  QString grupoIcms;              // the tax group of the last item read
  std::optional<EnderecoCliente> enderecoEntidade, enderecoCliente;  // none: no such row
  db::Value regiaoCliente;        // the customer's SEQUENCIAL_REGIAO_VENDA
  bool regiaoPermitida = true;    // the region is the user's (or exists, for users who see all orders)
  QString usuario;                // the session user, for the team's message
  std::optional<EquipeVenda> equipe = EquipeVenda{};  // none: not a team of the user (or no such team)
  bool agenteDaEquipe = true;
  std::optional<PedidoDuplicado> duplicado;
  std::optional<BloqueioCliente> bloqueioCliente, bloqueioRemessa;
  bool clienteDoRepresentante = true;
  db::Value chaveTabela;          // SEQUENCIAL_TABELA_PRECO of NUMERO_TABELA
  QString situacaoTabela;         // of the table's latest occurrence
  bool tabelaDoAgenteOuCliente = true;
  db::Value chaveCondicao;        // SEQUENCIAL_CONDICAO_PAGAMENTO of CODIGO_CONDICAO_PAGAMENTO
  bool condicaoDoCliente = true, condicaoComParcelas = true, condicaoDaTabela = true;
  bool especiePermitida = true;   // the customer's or the agent's species, allowed with the condition
  double especiesDaRegiao = 0;    // species listed for the region (0: any)
  bool especieDaRegiao = true, agenteDaRegiao = true, regiaoDoUsuario = true;
  int modoCategoria = 0;          // FILTRO_CATEGORIA_PEDIDO of the company (0 to 3)
  std::optional<double> retornoBeneficiamento = 0.0;  // RETORNO_BENEF_TERCEIRO; none: category not allowed
  bool clienteDoAgente = true;    // by the customer's entity code
  bool almoxarifadoTerceiro = true;
  QString razaoTerceiro;
  long long consistenciaAnterior = 0, consistenciaNova = 0;  // GERA_CONSISTENCIA_ENTRADA of old and new category
  bool ultrapassouCredito = false, ultrapassouLimitePedido = false;
  double secoesDoCliente = 0;
  bool secaoDoCliente = true;
  bool validaSuframa = false;     // the category checks SUFRAMA
  QString suframa;
  db::Value validadeSuframa;
  bool suframaVencida = false;    // today is after the validity (or it has none)
  double agrupadoDistribuicao = 0, agrupadoNota = 0;
  bool faturadoTransmitido = false;
  bool exportacaoIndireta = false, portoExiste = true;
  std::optional<QString> situacaoSefaz;          // the registry's status of the customer; none: not asked
  std::optional<QString> situacaoRemessa;        // of the consignment customer; none: not asked
  bool remessaNegativada = false;  // the consignment customer was once found inactive at the registry
  std::optional<std::pair<db::Value, db::Value>> acordo;  // CONDICAO_DESCONTO_VALOR, _ACRESCER
  db::Value setorVenda;           // the region's SEQUENCIAL_SETOR_VENDA
  bool clienteAtivo = true, agenteAtivo = true;

  // What the editor shows once the rules ran, whether or not one refused.
  EfeitosTela tela;
};

// One rule: when it applies, what it reads, how it decides (setting the columns it derives),
// and the rows it writes once it let the save through. A confirmation it returns is asked;
// Yes goes on.
struct RegraGravacao {
  const char* nome;
  bool (*aplica)(const FatosGravacao&);                 // null: always
  void (*carrega)(FatosGravacao&);                      // null: reads nothing
  std::optional<RecusaPedido> (*verifica)(FatosGravacao&);    // no database, no widgets
  std::optional<RecusaPedido> (*grava)(const FatosGravacao&);  // null: writes nothing
  // A refusal of this rule makes the editor ask for the category again (its Categoria_OK).
  bool invalidaCategoria = false;
};

// The rules in the order they run.
std::span<const RegraGravacao> RegrasGravacao();
// A rule by its name; throws on a name no rule has.
const RegraGravacao& RegraGravacaoPorNome(std::string_view nome);

struct VereditoGravacao {
  std::optional<RecusaPedido> recusa;
  const char* regra = nullptr;  // the rule that refused
  bool invalidaCategoria = false;  // as that rule says
};

// Runs the rules in order and returns the first refusal with its rule's name. A confirmation
// is asked through perguntaSim at its rule's turn and stops only on No (silently). The row in
// the facts keeps what the rules derived, and the facts' screen effects what the editor must
// show, also when a rule refuses or a statement fails.
VereditoGravacao ValidaGravacaoPedido(FatosGravacao& fatos, const std::function<bool(const RecusaPedido&)>& perguntaSim);

}  // namespace varno::orders
