#pragma once
// Which of the manifest editor's fields are enabled, shown or bound where, as one function of
// the manifest's state.
//
// The editor reads the facts once when it shows (the manifest row, the company row of the list,
// the company's parameters, the configuration, and what the list left enabled) and applies the
// answer to its controls; the function itself touches no widget and reads no database, so it is
// tested as a table.
#include <QString>
#include <optional>

namespace varno::manifests {

// The company's manifest parameters (VARNO_VEN.PARAMETROS), read in one go; a company without a
// row reads as zeros and nulls.
struct ParametrosRomaneio {
  bool existe = false;        // the company has a parameters row
  double transportadora = 0;  // SEQUENCIAL_TRANSPORTADORA, the default carrier
  bool transportadoraNula = true;
  QString fretePadrao;                  // FRETE_PADRAO
  bool controleCsn = false;             // UTILIZA_CONTROLE_CSN: the sanitary certificates
  bool seloFiscal = false;              // UTILIZA_SELO_FISCAL
  double obrigaHorarioRecebimento = 0;  // OBRIGA_INF_HORARIO_RECEBIMENTO
  double horaSaidaFaturamento = 0;      // HORA_SAIDA_FATURAMENTO
};

struct FatosCamposRomaneio {
  // The manifest row (the list's current row).
  bool emEdicao = false;                // in insert or edit
  bool faturado = false;                // SEQUENCIAL_NOTA_SAIDA = 1: an invoice points at it
  bool pesagem = false;                 // ID_PESAGEM given: the plate comes from the weighing
  double possuiRomaneioTransbordo = 0;  // POSSUI_ROMANEIO_TRANSBORDO
  double alteraTransbordo = 0;          // ALTERA_TRANSBORDO: authorised invoices of the children
  double transbordoCarga = 0;           // TRANSBORDO_CARGA: the row is a transshipment child
  double pedidosSemFaturar = 0;         // POSSUI_PEDIDO_SEM_FATURAR
  bool cancelado = false;               // SITUACAO 'C'
  bool exportacao = false;              // EXPORTACAO = 1
  QString localExpedicao;               // LOCAL_EXPEDICAO
  // The company row chosen in the list.
  bool multiCte = false;             // ATIVAR_INTEGRACAO_MULTI_CTE = 1
  QString ramoAtividade;             // RAMO_ATIVIDADE
  QString versaoXmlNfe;              // VERSAO_XML_NFE
  bool monitoramentoViagem = false;  // UTILIZA_MONITORAMENTO_VIAGEM = 1
  ParametrosRomaneio parametros;
  // Configuration.
  double ordemCarregamento = 0;  // ORDEM_CARREGAMENTO_ROMANEIO
  bool usaLiberacao = false;     // UTILIZA_LIBERACAO_ROMANEIO = 1
  // The editor as the list left it for this opening.
  bool temFilhos = false;                   // the manifest has transshipment children
  bool alteraTransbordoHabilitado = false;  // "Altera Romaneio Transbordo" (b_montagem) is enabled
};

// The dispatch place: the load's "Expedir" column, the warehouse and its file buttons.
struct CamposExpedicao {
  bool colunaExpedir = false;  // "Ambos": each order chooses
  bool armazem = false;        // warehouse edit (window colour), search and file buttons
  bool limpaArmazem = false;   // "Local": the warehouse's code and name go null
};
CamposExpedicao camposExpedicao(const QString& localExpedicao, bool emEdicao);

// The trip-monitoring tab: the company uses it, and the manifest is neither a child nor has
// orders left to invoice.
bool abaMonitoramentoVisivel(bool monitoramentoViagem, double transbordoCarga, double pedidosSemFaturar);

struct CamposRomaneio {
  bool tipoOperacao = false;  // "Tipo Operação" and its drop-down
  bool editavel = true;       // the three dates, "Exportação", the load grid and "&Novo"
  bool placa = true;          // the plate edit and the state drop-down
  bool remessa = false;       // remittance date and time, the boat (window colour when on)
  // The release box: on its panel when the configuration uses it; by the line of business it
  // releases for invoicing (LIBERADO) or, for "FRIG", for expedition (EXPEDIDO, LIBERADO set).
  bool painelLiberacao = false;
  std::optional<QString> legendaLiberacao, campoLiberacao;
  bool marcaLiberado = false;
  bool lacre = false;        // "Lacre" (seal number)
  bool certificado = false;  // the certificate tab, "Carregamento" and its edit
  bool seloFiscal = false;   // the seal controls; without them the moving controls go up
  bool abaTransbordo = false;
  bool chkTransbordo = true;             // "Transbordo de Carga"
  std::optional<bool> alteraTransbordo;  // "Altera Romaneio Transbordo"; nothing: left as the list set it
  bool romaneioMestre = true;            // the master field and its search
  bool abaMonitoramento = false;
  double versaoModalidade = 0;  // the invoice layout version that lists the freight modes
  bool cancelamento = false;    // the cancellation group
  QString tituloOrdem;          // the load's position column
  int larguraOrdem = 0;
  bool colunasEntregaAposReentrega = false;  // sector, receiving hours and city; else after "Agente"
  bool horarios = false;                     // the two departure times
  CamposExpedicao expedicao;
};

CamposRomaneio camposRomaneio(const FatosCamposRomaneio& f);

// A new manifest's freight: "E" when the company's default is 'C' or it has no parameters, "D" otherwise.
QString FreteNovoRomaneio(const ParametrosRomaneio& p);

}  // namespace varno::manifests
