#pragma once
// Double of the supplier's postal-code SOAP service (port type IKTVCep, RPC/encoded).
// POST <base>/WS/ConsultaCepWS.dll/soap/IKTVCep with SOAPAction "urn:U_KTV-IKTVCep#<op>":
//   ConsultaCep(pHashAut, cep, pInfo)          -> the entries of that postal code
//   ConsultaEndereco(pHashAut, endereco, bairro, nome_munic, uf, limit, pInfo)
//                                              -> entries whose fields contain the texts
// A token other than the expected one (when set) gets a SOAP Fault; so does
// Failure::Fault. The answers hold the array inline, or as multiRef elements.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doubles/ServiceDouble.h"

namespace varno::doubles {

struct CepEntry {
  std::string cod_munic, cep, endereco, uf, nome_munic, bairro;  // cep: eight digits
};

struct CepCall {
  std::string soapAction;
  std::string operation;
  std::map<std::string, std::string> params;
};

class CepServiceDouble : public ServiceDouble {
 public:
  static constexpr const char* kPath = "/WS/ConsultaCepWS.dll/soap/IKTVCep";

  void add(const CepEntry& e);
  void setExpectedToken(std::optional<std::string> token);
  void setMultiRef(bool on);
  // The whole answer envelope of an operation (multiRef: the array and every entry as
  // href-referenced elements after the answer, as some servers send them).
  static std::string soapAnswer(const std::string& operation, const std::vector<CepEntry>& found, bool multiRef);
  // The calls read from the requests, in order (unreadable ones are left out).
  std::vector<CepCall> calls() const;

 protected:
  void routes(httplib::Server& server) override;

 private:
  std::string answer(const std::string& operation, const std::vector<CepEntry>& found) const;

  mutable std::mutex dataMutex_;
  std::vector<CepEntry> entries_;
  std::optional<std::string> expectedToken_;
  bool multiRef_ = false;
};

}  // namespace varno::doubles
