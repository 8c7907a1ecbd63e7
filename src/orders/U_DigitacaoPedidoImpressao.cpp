// The line figures of a printed order and the private file of a printout preview.
#include "orders/U_DigitacaoPedidoImpressao.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"

namespace varno::orders {

namespace {
double centavos(double v) { return common::ArredondaDecimais(v, 2); }
}  // namespace

// Works in two passes, because a share needs the rounded total of the lines before the first line
// can be figured. With lines of 100 and 50, freight 30 and type "C", the shares are 20 and 10; at
// 10% IPI the first line gets 10 + 2 = 12 of IPI and a total of 132.
FiscalPedido CalculaFiscalPedido(const std::vector<ItemImpressao>& itens, double valorFrete, const QString& tipoFrete) {
  FiscalPedido r;
  for (const ItemImpressao& i : itens) {
    r.totalItemGeral += i.valorTotal;
    r.qtdeDecimal = std::max(r.qtdeDecimal, DecimaisPreco(i.valorUnitario));
  }
  r.totalItemGeral = centavos(r.totalItemGeral);
  const bool cobraFrete = tipoFrete == "C" && valorFrete != 0 && !itens.empty();
  for (const ItemImpressao& i : itens) {
    FiscalItem f;
    if (cobraFrete)
      f.rateioFrete = r.totalItemGeral != 0 ? centavos(i.valorTotal / r.totalItemGeral * valorFrete)
                                            : centavos(valorFrete / static_cast<double>(itens.size()));
    f.valorIpi = i.valorTotal * i.aliqIpi / 100;
    if (i.aliqIpi != 0) f.valorIpi += centavos(f.rateioFrete * i.aliqIpi / 100);
    f.totalItem = i.valorTotal + f.valorIpi + f.rateioFrete;
    // One result per input line, in input order; calculaLinhas pairs them with its rows by
    // position.
    r.itens.push_back(f);
  }
  return r;
}

QString FormataPrecoRelatorio(double valor, int qtdeDecimal) {
  const int casas = qtdeDecimal < 3 ? 2 : 4;
  QString t = QString::number(std::fabs(valor), 'f', casas);
  QString inteiro = t.section('.', 0, 0);
  const QString fracao = t.section('.', 1);
  QString milhar;
  for (int i = 0; i < inteiro.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (inteiro.size() - i) % 3 == 0) milhar += '.';
    milhar += inteiro.at(i);
  }
  // The sign is dropped when the rounded text is zero, so -0.001 at two decimals prints "0,00".
  return (valor < 0 && t.toDouble() != 0 ? "-" : "") + milhar + "," + fracao;
}

QString CriaArquivoTemporario(const QString& nome, const QString& extensao) {
  const QString pasta = common::RetornaDiretorioTemporario();
  for (int n = 1; n <= 1000; ++n) {
    const QString caminho =
        pasta + '/' + nome + (n > 1 ? QStringLiteral("_%1").arg(n) : QString()) + '.' + extensao;
    // With O_EXCL the open fails if the name exists in any form, a dangling link included, so a
    // path returned here names a file this call made.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd >= 0) {
      ::close(fd);
      return caminho;
    }
    // Just a taken name is worth another number; other errors, such as a missing folder, end the
    // search at once.
    if (errno != EEXIST)
      throw std::runtime_error(("Não foi possível criar o arquivo " + caminho + ": " +
                                QString::fromLocal8Bit(std::strerror(errno)))
                                   .toStdString());
  }
  throw std::runtime_error(("Não foi possível criar um arquivo temporário em " + pasta).toStdString());
}

}  // namespace varno::orders
