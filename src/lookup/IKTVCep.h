#pragma once
// Client of the supplier's postal-code SOAP service (port type IKTVCep, RPC/encoded).
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/Soap.h"

namespace varno::lookup {

struct CepStruct {
  std::string cod_munic;   // IBGE municipality code
  std::string cep;         // eight digits
  std::string endereco;
  std::string uf;
  std::string nome_munic;
  std::string bairro;
};
using CepStructArray = std::vector<CepStruct>;

class IKTVCep {
 public:
  // http: the client to use (not owned); nullptr gives the interface its own.
  IKTVCep(std::string url, net::HttpClient* http);
  ~IKTVCep();
  const std::string& url() const { return url_; }

  // Transport, SOAP Fault and unreadable answers raise (net::NetError, net::soap::SoapFault).
  CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo);
  CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco, const std::string& bairro,
                                  const std::string& nome_munic, const std::string& uf, int limit,
                                  const std::string& pInfo);

 private:
  CepStructArray call(const std::string& operation, const std::vector<net::soap::Param>& params);
  std::string url_;
  std::unique_ptr<net::HttpClient> own_;
  net::HttpClient* http_;
};

// The service's base address from the settings (VARNO.CONFIG_VARNO.WS_CEP_HOST); a
// bare host gets "https://". Empty when not configured.
std::string HostServicoCep();

// The client interface. Without an address: the service's SOAP address (or its
// description address when useWSDL) on the configured host. A service without a
// configured host raises.
std::unique_ptr<IKTVCep> GetIKTVCep(bool useWSDL = false, const std::string& addr = {},
                                    net::HttpClient* http = nullptr);

}  // namespace varno::lookup
