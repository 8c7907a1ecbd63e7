#pragma once
// The manifest header fields' lookups and refusals, as functions over values: each returns
// what it read and, when the value may not stay, the refusal with the control to focus. The
// editor's field exits only apply them.
#include <QString>
#include <optional>

#include "manifests/CamposRomaneio.h"
#include "manifests/U_RomaneioValidacao.h"
#include "platform/db/DateTime.h"
#include "platform/db/Value.h"

namespace varno::manifests {

// A carrier row (VARNO_VEN.TRANSPORTADORA).
struct DadosTransportadora {
  db::Value razaoSocial, monitoramento, placa, uf;
  bool geraConhecimento = false;
  bool ativa = true;
};
std::optional<DadosTransportadora> LeTransportadora(double transportadora);
// An inactive carrier's entity refuses it.
std::optional<RecusaRomaneio> RecusaTransportadora(const DadosTransportadora& t);

// A vehicle (VARNO_FRO.EQUIPAMENTO): its description, plate ("-" as a blank) and state.
struct DadosVeiculo {
  db::Value descricao;
  QString placa, uf;
};
// The vehicle, or the refusal when it is unknown or inactive.
std::optional<RecusaRomaneio> VerificaVeiculo(const db::Value& codigo, DadosVeiculo& veiculo);
// The plate as the manifest keeps it: "-" becomes a blank.
QString PlacaDoVeiculo(const QString& numeroPlaca);

// An employee's name; the refusal (with `mensagem`, focusing `campo`) when their entity is inactive.
std::optional<RecusaRomaneio> VerificaFuncionario(const db::Value& codigo, const QString& mensagem, CampoRomaneio campo,
                                                  db::Value& nome);

// A master manifest must be a candidate of the company and day.
std::optional<RecusaRomaneio> VerificaRomaneioMestre(double empresa, const db::DateTime& dia, double mestre);
// "plate - driver" of the master (the plate or the name alone when the other is empty).
QString DescricaoRomaneioMestre(const QString& placa, const QString& motorista);

// A weighing given on the manifest: its plate and state, or the refusal when it was cancelled.
struct DadosPesagem {
  bool existe = false;
  db::Value placa, uf;
};
std::optional<RecusaRomaneio> VerificaPesagemInformada(const db::Value& id, DadosPesagem& pesagem);

// A freight-document order typed in the field.
std::optional<RecusaRomaneio> VerificaPedidoCTeCampo(double id, double transportadora);

// The fields that refuse nothing: what leaving them fills in.
// The sales region's name (null when the code is unknown).
db::Value NomeRegiaoVenda(const db::Value& regiao);
// The delivery sector with that code (both null when unknown).
struct DadosSetorEntrega {
  db::Value id, descricao;
};
DadosSetorEntrega LeSetorEntrega(const QString& codigo);
// The warehouse's name; `web` when it integrates through the web (no file buttons).
struct DadosArmazem {
  db::Value nome;
  bool web = false;
};
DadosArmazem LeArmazem(const db::Value& armazem);
// A departure time typed as "00:00" while editing means no time.
bool HorarioSemValor(const QString& texto);

// The company's manifest parameters (zeros and nulls when it has no row).
ParametrosRomaneio LeParametrosRomaneio(double empresa);
// The configuration the editor follows: the loading order (ORDEM_CARREGAMENTO_ROMANEIO) and
// whether manifests are released through the editor's box (UTILIZA_LIBERACAO_ROMANEIO = 1).
struct ConfiguracaoRomaneio {
  double ordemCarregamento = 0;
  bool usaLiberacao = false;
};
ConfiguracaoRomaneio LeConfiguracaoRomaneio();

}  // namespace varno::manifests
