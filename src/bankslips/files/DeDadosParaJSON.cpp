/*
 * Pairs dataset columns with the fields of an API's JSON, and builds a JSON object from one row of
 * data by such a table. Each table is built on the first call of its function and then shared,
 * read-only, by later callers. The tables made by PorColuna carry both names and can be filled
 * from a row by PreencherJSON. Those made by PorChave carry a key and a type but no names, so
 * PreencherJSON passes over their entries and returns an empty object.
 */
#include "bankslips/files/DeDadosParaJSON.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <initializer_list>

namespace varno::bankslips {

namespace {

using enum TJSONTipoCampo;

// An empty colunaDataSet marks an API field that no dataset column feeds. PreencherJSON leaves
// such a field out.
struct Definicao {
  const char* colunaDataSet;
  const char* colunaAPI;
  TJSONTipoCampo tipo;
};

// Key equals the dataset column.
TListaCamposJSON PorColuna(std::initializer_list<Definicao> defs) {
  // Entries without a dataset column all get the empty text as key, so they cannot be told apart
  // by key, only by index.
  TListaCamposJSON lista;
  for (const Definicao& d : defs)
    lista.Add(QString::fromLatin1(d.colunaDataSet),
              std::make_unique<TDeDadosParaJSON>(QString::fromLatin1(d.colunaDataSet),
                                                 QString::fromLatin1(d.colunaAPI), d.tipo));
  return lista;
}

// The type defaults to text, so a table needs to spell out only the others, as in {"Conta",
// tpInteger}.
struct Chave {
  const char* chave;
  TJSONTipoCampo tipo = tpString;
};

// Keyed by the API field, both names empty.
TListaCamposJSON PorChave(std::initializer_list<Chave> chaves) {
  // The names stay empty on purpose of the key: what identifies an entry is the text given to Add,
  // not NomeColunaAPI().
  TListaCamposJSON lista;
  for (const Chave& c : chaves)
    lista.Add(QString::fromLatin1(c.chave),
              std::make_unique<TDeDadosParaJSON>(QString(), QString(), c.tipo));
  return lista;
}

}  // namespace

int TListaCamposJSON::IndexOf(const QString& chave) const {
  // A linear search that ignores case; where a key occurs more than once, the lowest index is
  // returned. Callers must test for -1 before using the result as an index.
  for (size_t i = 0; i < itens_.size(); ++i)
    if (itens_[i].first.compare(chave, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

const TListaCamposJSON& ListaCamposTitulo() {
  // Initialised once, even with several threads calling, and the reference returned stays valid
  // until the program ends. VALOR is the one entry sent as a rounded number; the others, dates and
  // the discount and penalty values included, go as the text QVariant::toString gives.
  static const TListaCamposJSON lista = PorColuna({
      {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
      {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
      {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
      {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
      {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
      {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
      {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
      {"ENDERECO_NUMERO_VESTRANIC", "SacadoEnderecoNumero", tpString},
      {"BAIRRO", "SacadoEnderecoBairro", tpString},
      {"CEP", "SacadoEnderecoCep", tpString},
      {"CIDADE", "SacadoEnderecoCidade", tpString},
      {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
      {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
      {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
      {"UF", "SacadoEnderecoUf", tpString},
      {"NOME_CLIENTE", "SacadoNome", tpString},
      {"SacadoTelefone", "SacadoTelefone", tpString},
      {"SacadoCelular", "SacadoCelular", tpString},
      {"DATA_EMISSAO", "TituloDataEmissao", tpString},
      {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
      {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
      {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
      {"VALOR", "TituloValor", tpMoney},
      {"ACEITE_COBRANCA", "TituloAceite", tpString},
      {"TituloDocEspecie", "TituloDocEspecie", tpString},
      {"", "TituloCodDesconto", tpString},
      {"DATA_DESCONTO", "TituloDataDesconto", tpString},
      {"DESCONTO", "TituloValorDescontoTaxa", tpString},
      {"", "TituloCodDesconto2", tpString},
      {"", "TituloDataDesconto2", tpString},
      {"", "TituloValorDescontoTaxa2", tpString},
      {"", "TituloCodigoJuros", tpString},
      {"", "TituloDataJuros", tpString},
      {"", "TituloValorJuros", tpString},
      {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
      {"TituloDataMulta", "TituloDataMulta", tpString},
      {"MULTA", "TituloValorMultaTaxa", tpString},
      {"TituloCodProtesto", "TituloCodProtesto", tpString},
      {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
      {"", "TituloCodBaixaDevolucao", tpString},
      {"", "TituloPrazoBaixa", tpString},
      {"", "TituloSacadorAvalista", tpString},
      {"", "TituloSacadorAvalistaEndereco", tpString},
      {"", "TituloSacadorAvalistaCidade", tpString},
      {"", "TituloSacadorAvalistaCEP", tpString},
      {"", "TituloSacadorAvalistaUF", tpString},
      {"", "TituloInscricaoSacadorAvalista", tpString},
      {"", "TituloEmissaoBoleto", tpString},
      {"", "TituloCategoria", tpString},
      {"", "TituloPostagemBoleto", tpString},
      {"", "TituloCodEmissaoBloqueto", tpString},
      {"", "TituloOutrosAcrescimos", tpString},
      {"", "TituloInformacoesAdicionais", tpString},
      {"", "TituloInstrucoes", tpString},
      {"", "TituloParcela", tpString},
      {"", "TituloVariacaoCarteira", tpString},
      {"", "TituloCodigoReferencia", tpString},
      {"", "TituloTipoCobranca", tpString},
  });
  return lista;
}

const TListaCamposJSON& ListaCamposImpressao() {
  // Sent as a JSON number, so a text that is not a whole number would arrive as 0.
  static const TListaCamposJSON lista =
      PorColuna({{"TIPO_IMPRESSAO_VESTRANIC", "TipoImpressao", tpInteger}});
  return lista;
}

const TListaCamposJSON& ListaCamposCedente() {
  // Every entry takes the default type, text, including the numbers of the address and the
  // registration.
  static const TListaCamposJSON lista = PorChave({
      {"CedenteRazaoSocial"}, {"CedenteNomeFantasia"}, {"CedenteCPFCNPJ"},
      {"CedenteEnderecoLogradouro"}, {"CedenteEnderecoNumero"}, {"CedenteEnderecoComplemento"},
      {"CedenteEnderecoBairro"}, {"CedenteEnderecoCEP"}, {"CedenteEnderecoCidadeIBGE"},
      {"CedenteTelefone"}, {"CedenteEmail"},
  });
  return lista;
}

const TListaCamposJSON& ListaCamposConta() {
  // Text except for the two flags; the branch and account numbers stay text, which keeps their
  // leading zeros.
  static const TListaCamposJSON lista = PorChave({
      {"ContaCodigoBanco"}, {"ContaAgencia"}, {"ContaAgenciaDV"}, {"ContaNumero"},
      {"ContaNumeroDV"}, {"ContaTipo"}, {"ContaCodigoBeneficiario"}, {"ContaCodigoEmpresa"},
      {"ContaValidacaoAtiva", tpBoolean}, {"ContaImpressaoAtualizada", tpBoolean},
  });
  return lista;
}

const TListaCamposJSON& ListaCamposConvenio() {
  // Conta and ConvenioDensidaDeRemessa are integers and three entries are flags;
  // ConvenioNumeroRemessa is text in spite of its name.
  static const TListaCamposJSON lista = PorChave({
      {"ConvenioNumero"}, {"ConvenioDescricao"}, {"ConvenioCarteira"}, {"ConvenioEspecie"},
      {"ConvenioPadraoCNAB"}, {"ConvenioReiniciarDiariamente", tpBoolean},
      {"ConvenioNumeroRemessa"}, {"ConvenioUtilizaVan", tpBoolean}, {"Conta", tpInteger},
      {"ConvenioDensidaDeRemessa", tpInteger}, {"ConvenioApiId"}, {"ConvenioApiKey"},
      {"ConvenioApiSecret"}, {"ConvenioEstacao"}, {"ConvenioNossoNumeroBanco", tpBoolean},
  });
  return lista;
}

// Walks the table, not the row: a column the table does not know is ignored, and a field whose
// column is missing or null is left out of the object rather than sent as null.
QJsonObject PreencherJSON(const TListaCamposJSON& lista, const LinhaDados& linha) {
  QJsonObject json;
  for (int i = 0; i < lista.Count(); ++i) {
    const TDeDadosParaJSON* e = lista.Objects(i);
    if (e->NomeColunaDataSet().isEmpty() || e->NomeColunaAPI().isEmpty()) continue;
    // Points into linha, which is not changed here, so the value is not copied.
    const QVariant* valor = nullptr;
    // The first column whose name matches wins, whatever its case: "valor" feeds the entry VALOR.
    for (const auto& [nome, v] : linha)
      if (nome.compare(e->NomeColunaDataSet(), Qt::CaseInsensitive) == 0) {
        valor = &v;
        break;
      }
    // An empty text is not null, so it is still sent, as "".
    if (valor == nullptr || valor->isNull()) continue;
    // Starts as JSON null. A type without a case below would be inserted as null, so a new type
    // needs its case here.
    QJsonValue j;
    switch (e->TipoDoCampoJSON()) {
      case tpString:
        j = valor->toString();
        break;
      case tpNumeric:
        // QVariant's conversions do not throw: a text that is not a number gives 0, here and in
        // the integer and money cases.
        j = valor->toDouble();
        break;
      case tpInteger:
        j = valor->toLongLong();
        break;
      case tpBoolean:
        // For a text, QVariant takes empty, "0" and "false" as false and anything else as true.
        j = valor->toBool();
        break;
      case tpDate:
        // Gives the form 2024-03-05 without the time; a value that is no date gives an empty text.
        j = valor->toDate().toString(Qt::ISODate);
        break;
      case tpDateTime:
        // Qt::ISODate writes whole seconds; milliseconds are dropped.
        j = valor->toDateTime().toString(Qt::ISODate);
        break;
      case tpMoney:
        // Rounds to cents, halves away from zero: 10.129 becomes 1012.9, then 1013, then 10.13.
        // This also removes the noise of earlier floating-point sums.
        j = std::round(valor->toDouble() * 100.0) / 100.0;
        break;
    }
    // Inserting replaces, so if two entries shared an API name the later one with a value would
    // win.
    json.insert(e->NomeColunaAPI(), j);
  }
  return json;
}

}  // namespace varno::bankslips
