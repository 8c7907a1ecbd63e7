#pragma once
// Which dataset column supplies each field of a bank-slip service's JSON records,
// and how the value is typed. The lists are data for an integration that fills
// a JSON document from a dataset row.

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace varno::bankslips {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(QString aNomeColunaDataSet, QString aNomeColunaAPI,
                   TJSONTipoCampo aTipoDoCampoJSon)
      : nomeColunaDataSet_(std::move(aNomeColunaDataSet)),
        nomeColunaAPI_(std::move(aNomeColunaAPI)),
        tipoDoCampoJSON_(aTipoDoCampoJSon) {}

  const QString& NomeColunaDataSet() const { return nomeColunaDataSet_; }
  void SetNomeColunaDataSet(const QString& v) { nomeColunaDataSet_ = v; }
  const QString& NomeColunaAPI() const { return nomeColunaAPI_; }
  void SetNomeColunaAPI(const QString& v) { nomeColunaAPI_ = v; }
  TJSONTipoCampo TipoDoCampoJSON() const { return tipoDoCampoJSON_; }
  void SetTipoDoCampoJSON(TJSONTipoCampo v) { tipoDoCampoJSON_ = v; }

 private:
  QString nomeColunaDataSet_;
  QString nomeColunaAPI_;
  TJSONTipoCampo tipoDoCampoJSON_;
};

// A list of key texts, each with its entry, in insertion order (duplicates kept).
// The list owns its entries.
class TListaCamposJSON {
 public:
  void Add(const QString& chave, std::unique_ptr<TDeDadosParaJSON> entrada) {
    itens_.emplace_back(chave, std::move(entrada));
  }
  int Count() const { return static_cast<int>(itens_.size()); }
  const QString& Strings(int i) const { return itens_.at(static_cast<size_t>(i)).first; }
  TDeDadosParaJSON* Objects(int i) const { return itens_.at(static_cast<size_t>(i)).second.get(); }
  // Index of the first entry with that key, or -1.
  int IndexOf(const QString& chave) const;

 private:
  std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

// The five lists, built on first use and freed when the library is unloaded.
const TListaCamposJSON& ListaCamposTitulo();
const TListaCamposJSON& ListaCamposImpressao();
const TListaCamposJSON& ListaCamposCedente();
const TListaCamposJSON& ListaCamposConta();
const TListaCamposJSON& ListaCamposConvenio();

// A dataset row as column name and value; the names are matched ignoring case.
using LinhaDados = std::vector<std::pair<QString, QVariant>>;

// Fills the API fields of the list's entries that name both a dataset column and
// an API field, from the row's columns of those names, typed by the entry. A
// column the row lacks, or a null value, leaves the API field out.
QJsonObject PreencherJSON(const TListaCamposJSON& lista, const LinhaDados& linha);

}  // namespace varno::bankslips
