/*
 * Prints or previews orders through one of two paths, chosen in B_ImprimeClick. The matrix layout
 * writes fixed lines of 80 columns, order by order, reading Q_Pedidos and reopening Q_ItemPedido
 * for each. The other layouts join orders and items into Q_Relatorio, have calculaLinhas write the
 * figures of each order onto its rows, and build a banded report grouped by order. Both paths
 * start from the current SQL text of Q_Pedidos, so they pick the same orders. An order model of
 * "B" on the first row overrides the layout and page format chosen on the form.
 */
#include "orders/U_DigitacaoPedidoParametroRelatorio.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/DatasetRowSource.h"
#include "forms/U_Preview.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoImpressao.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

// Set by the constructor and cleared by the destructor of the form it points to.
TF_DigitacaoPedidoParametroRelatorio* F_DigitacaoPedidoParametroRelatorio = nullptr;

// ------------------------------------------------------------------ radio group

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), grupo_(this) {
  auto* l = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items.at(i), this);
    b->setObjectName(objectName() + QString::number(i));
    // The button's id is its position in the list, which makes checkedId the item index.
    grupo_.addButton(b, i);
    l->addWidget(b);
  }
  // idClicked comes from clicks, not from setChecked, so setItemIndex can change the choice
  // without running onClick. The handler is looked up at click time and may be assigned after
  // construction.
  ui::connectGuarded(&grupo_, &QButtonGroup::idClicked, this, [this](int) {
    if (onClick) onClick();
  });
}

// Gives -1 while no button is checked.
int TRadioGroup::itemIndex() const { return grupo_.checkedId(); }

// An index with no button is ignored and the present choice stays.
void TRadioGroup::setItemIndex(int i) {
  if (QAbstractButton* b = grupo_.button(i)) b->setChecked(true);
}

// Acts as a click made from code: unlike setItemIndex it also runs the handler, even when the item
// was already chosen.
void TRadioGroup::clickItem(int i) {
  setItemIndex(i);
  if (onClick) onClick();
}

// ------------------------------------------------------------------ number texts

int DecimaisPreco(double valor) {
  // Fifteen significant digits drop both trailing zeros and binary noise: 0.1 + 0.2 becomes "0.3"
  // and counts one decimal, not seventeen.
  QString t = QString::number(std::fabs(valor), 'g', 15);
  const int p = t.indexOf('.');
  // Whole numbers have no point, and values below 0.0001 come out with an exponent, as 0.00001
  // does in "1e-05"; both count as zero decimals.
  if (p < 0 || t.contains('e')) return 0;
  // For "12.345" this is 6 - 2 - 1 = 3.
  return static_cast<int>(t.size()) - p - 1;
}

namespace {

// Thousands dots, decimal comma, between minimo and maximo decimals.
QString formata(double valor, int minimo, int maximo) {
  // Rounds to the larger count first; the loop below then cuts trailing zeros down to the smaller
  // one. With 2 and 3, 1234.5 goes from "1234.500" to "1.234,50", while 2.125 keeps its three
  // decimals.
  QString t = QString::number(valor, 'f', maximo);
  QString inteiro = t.section('.', 0, 0);
  QString fracao = t.section('.', 1);
  while (fracao.size() > minimo && fracao.endsWith('0')) fracao.chop(1);
  // The sign comes off before the digits are grouped; left in place it would count as a digit and
  // -123 would turn into "-.123".
  const bool negativo = inteiro.startsWith('-');
  if (negativo) inteiro.remove(0, 1);
  QString milhar;
  for (int i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) milhar += '.';
    milhar += inteiro.at(i);
  }
  return (negativo ? "-" : "") + milhar + (fracao.isEmpty() ? QString() : "," + fracao);
}

QString campo(db::Dataset& d, const char* nome) { return QString::fromStdString(d.fieldByName(nome).asString()); }

const char* const kFiltroClausula =
    " AND EXISTS (SELECT 1 FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO) ";

// Two pieces of this text are found by exact match elsewhere: sqlPedidos replaces %SITUACAO_PED%,
// and B_ImprimeClick removes the ORDER BY line before nesting the query. Change either together
// with its search text. The company is an inner join, so an order without one drops out; the other
// tables are left joins and leave their columns null.
const char* const kSqlPedidos = R"(SELECT /*PRG# 0263*/ PEDIDO.SEQUENCIAL_PEDIDO, PEDIDO.NUMERO_PEDIDO, PEDIDO.CODIGO_EMPRESA,
       PEDIDO.DATA_EMISSAO, PEDIDO.DATA_ENTREGA, PEDIDO.DATA_FATURAMENTO, PEDIDO.CODIGO_CLIENTE,
       SUBSTR(VARNO_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE(PEDIDO.CODIGO_CLIENTE, PEDIDO.CODIGO_EMPRESA), 1, 60) NOME_CLIENTE,
       CLIENTE.CGC CGC_CLIENTE, CLIENTE.TELEFONE FONE_CLIENTE,
       CLIENTE.ENDERECO || ' - ' || NVL(CLIENTE.NUMERO, '') || ' - ' || NVL(CLIENTE.BAIRRO, '') ENDERECO_CLIENTE,
       CLIENTE.ENDERECO || ', ' || NVL(CLIENTE.NUMERO, '') CLIENTE_ENDERECO_NUMERO,
       CLIENTE.BAIRRO CLIENTE_BAIRRO, CIDADE.DESCRICAO CLIENTE_CIDADE, CLIENTE.UF CLIENTE_UF, CLIENTE.CEP CLIENTE_CEP,
       EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMPRESA.CGC CNPJ_EMPRESA,
       ENTIDADE.NOME RAZAO_SOCIAL_REPRESENTANTE, REPRESENTANTE.NOME_FANTASIA NOME_FANTASIA_REPRESENTANTE,
       CATEGORIA_PEDIDO.DESCRICAO DESCRICAO_CATEGORIA, TABELA_PRECO.DESCRICAO DESCRICAO_TABELA_PRECO,
       CONDICAO_PAGAMENTO.CODIGO_CONDICAO_PAGAMENTO || ' - ' || CONDICAO_PAGAMENTO.DESCRICAO DESCRICAO_CONDICAO_PAGAMENTO,
       ESPECIE_COBRANCA.ID_ESPECIE_COBRANCA || ' - ' || ESPECIE_COBRANCA.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
       ESPECIE_COBRANCA.DESCRICAO ESPECIE_COBRANCA,
       PEDIDO.ORDEM_CARREGAMENTO, PEDIDO.SEQUENCIAL_ROMANEIO, NVL(PEDIDO.IMPRESSO, 0) IMPRESSO,
       PEDIDO.USUARIO_DIGITACAO, PEDIDO.MODELO_IMPRESSAO_PEDIDO,
       %SITUACAO_PED% SITUACAO_PED,
       NVL(CASE WHEN TRIM(PEDIDO.OBSERVACAO_PEDIDO) IS NOT NULL THEN 'PEDIDO: ' || PEDIDO.OBSERVACAO_PEDIDO END, '')
       || NVL(CASE WHEN TRIM(PEDIDO.OBSERVACAO) IS NOT NULL
                   THEN CHR(13) || CHR(13) || 'EXPEDIÇÃO: ' || PEDIDO.OBSERVACAO END, '')
       || NVL(CASE WHEN TRIM(PEDIDO.OBSERVACAO_NOTA) IS NOT NULL
                   THEN CHR(13) || CHR(13) || 'FATURAMENTO: ' || PEDIDO.OBSERVACAO_NOTA END, '') OBSERVACOES_CONCATENADAS
  FROM VARNO_VEN.PEDIDO PEDIDO
  JOIN VARNO_FIS.EMPRESA EMPRESA ON EMPRESA.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA
  LEFT JOIN VARNO_FIN.CLIENTE CLIENTE ON CLIENTE.CODIGO_CLIENTE = PEDIDO.CODIGO_CLIENTE
  LEFT JOIN VARNO_FIN.CIDADE CIDADE ON CIDADE.ID_CIDADE = CLIENTE.ID_CIDADE
  LEFT JOIN VARNO_FIN.REPRESENTANTE REPRESENTANTE ON REPRESENTANTE.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE
  LEFT JOIN VARNO_VEN.ENTIDADE ENTIDADE ON ENTIDADE.ID_ENTIDADE = REPRESENTANTE.ID_ENTIDADE
  LEFT JOIN VARNO_VEN.CATEGORIA_PEDIDO CATEGORIA_PEDIDO
    ON CATEGORIA_PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO = PEDIDO.SEQUENCIAL_CATEGORIA_PEDIDO
  LEFT JOIN VARNO_VEN.TABELA_PRECO TABELA_PRECO ON TABELA_PRECO.SEQUENCIAL_TABELA_PRECO = PEDIDO.SEQUENCIAL_TABELA_PRECO
  LEFT JOIN VARNO_VEN.CONDICAO_PAGAMENTO CONDICAO_PAGAMENTO
    ON CONDICAO_PAGAMENTO.SEQUENCIAL_CONDICAO_PAGAMENTO = PEDIDO.SEQUENCIAL_CONDICAO_PAGAMENTO
  LEFT JOIN VARNO_FIN.ESPECIE_COBRANCA ESPECIE_COBRANCA ON ESPECIE_COBRANCA.ID_ESPECIE_COBRANCA = PEDIDO.ID_ESPECIE_COBRANCA
 WHERE PEDIDO.SEQUENCIAL_PEDIDO > 0
 /*FILTRO*/
 ORDER BY PEDIDO.NUMERO_PEDIDO)";

// The order's status as the order list derives it (first rule that matches).
std::string sqlPedidos() {
  // The tail shared by the counts and sums below. It refers to PEDIDO of the outer query, so each
  // of them is worked out for the order on that row.
  const QString itens = QStringLiteral("FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = PEDIDO.SEQUENCIAL_PEDIDO");
  const QString quantia = "(SELECT COUNT(*) " + itens + ")";
  const QString expedidos = "(SELECT COUNT(*) " + itens + " AND I.EXPEDIDO = 1)";
  const QString qtdeExpedida = "NVL((SELECT SUM(NVL(I.QUANTIDADE_EXPEDIDO, 0)) " + itens + "), 0)";
  const QString qtdePeso = "NVL((SELECT SUM(NVL(I.QUANTIDADE_PESO, 0)) " + itens + "), 0)";
  const QString valor = QStringLiteral("VARNO_VEN.VALOR_PEDIDO(PEDIDO.SEQUENCIAL_PEDIDO)");
  // With no row for this agent and kind of charge the minimum is 0, so the value test passes for
  // an order worth zero or more.
  const QString minimo =
      "NVL((SELECT MAX(ECR.PEDIDO_MINIMO) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES ECR "
      "WHERE ECR.CODIGO_REPRESENTANTE = PEDIDO.CODIGO_REPRESENTANTE AND ECR.ID_ESPECIE_COBRANCA = PEDIDO.ID_ESPECIE_COBRANCA), 0)";
  const QString especies =
      "(SELECT COUNT(*) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE ECC WHERE ECC.CODIGO_CLIENTE = PEDIDO.CODIGO_CLIENTE)";
  const QString corte = "NVL((SELECT MAX(PA.CORTE_AUTOMATICO_PEDIDO) FROM VARNO_VEN.PARAMETROS PA "
                        "WHERE PA.CODIGO_EMPRESA = PEDIDO.CODIGO_EMPRESA), 0)";
  // The order of the rules matters. "Incompleto" comes before the rules for 'A', so an approved
  // order with no items stops there and never reaches the test where 0 items equal 0 shipped.
  // After it, two items both shipped give "Expedido", one of the two with a shipped quantity gives
  // "Em Expedição", and nothing shipped or weighed gives "Aprovado".
  const QString situacao =
      "CASE WHEN PEDIDO.FECHADO = 1 AND PEDIDO.SITUACAO = 'E' AND " + quantia + " > 0 AND (" + valor + " >= " + minimo +
      " OR " + corte + " = 1) THEN 'Pendente'\n"
      "            WHEN PEDIDO.SITUACAO NOT IN ('C', 'F', 'R') AND (NVL(PEDIDO.FECHADO, 0) = 0 OR " + quantia +
      " = 0 OR (" + especies + " <> 1 AND " + valor + " < " + minimo + " AND " + corte +
      " = 0) OR PEDIDO.SITUACAO_SINTEGRA = 'N') THEN 'Incompleto'\n"
      "            WHEN PEDIDO.SITUACAO = 'A' AND " + quantia + " = " + expedidos + " THEN 'Expedido'\n"
      "            WHEN PEDIDO.SITUACAO = 'A' AND (" + qtdeExpedida + " <> 0 OR " + qtdePeso +
      " <> 0) THEN 'Em Expedição'\n"
      "            WHEN PEDIDO.SITUACAO = 'A' THEN 'Aprovado' WHEN PEDIDO.SITUACAO = 'C' THEN 'Cancelado'\n"
      "            WHEN PEDIDO.SITUACAO = 'F' THEN 'Faturado' WHEN PEDIDO.SITUACAO = 'R' THEN 'Reprovado' END";
  return QString::fromUtf8(kSqlPedidos).replace(QStringLiteral("%SITUACAO_PED%"), situacao).toStdString();
}

// Items; the condition picks the orders. A product's tax group must have a row for the
// order's category and the customer's state region, else the line is marked "*".
QString sqlItens(const QString& condicao) {
  // The condition goes into the WHERE as SQL text, so callers pass a fixed expression and bind
  // values through parameters. The order key is renamed to ITEM_SEQUENCIAL_PEDIDO so that the
  // joined report query can hold it beside the order's own; it is null there for an order with no
  // items. The IPI rate is 0 unless both the general setting and the company's INCIDE_IPI are 1.
  // Weight items take their quantity as net weight; others multiply the product's weight by the
  // quantity.
  return QStringLiteral(R"(SELECT /*PRG# 0263*/ IT.SEQUENCIAL_PEDIDO ITEM_SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_ITEM_PEDIDO,
       IT.CODIGO_PRODUTO, PR.DESCRICAO NOME, IT.CODIGO_PRODUTO || ' ' || PR.DESCRICAO COD_NOME_PRODUTO,
       DECODE(IT.TIPO_UNIDADE_MEDIDA, 'P', 'Peso', 'Und') TIPO_UNIDADE,
       CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA)
            WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN 'PC' ELSE 'CX' END TIPO_UNIDADE_MEDIDA_PRODUTO,
       NVL(IT.QUANTIDADE, 0) QUANTIDADE, IT.VALOR_UNITARIO,
       CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IT.QUANTIDADE, 0)
            ELSE NVL(PR.PESO_LIQUIDO, 0) * NVL(IT.QUANTIDADE, 0) END PESO_LIQUIDO,
       CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'P' THEN NVL(IT.QUANTIDADE_PESO_BRUTO, 0)
            ELSE NVL(PR.PESO_BRUTO, 0) * NVL(IT.QUANTIDADE, 0) END PESO_BRUTO,
       VARNO_VEN.PKG_ITEM_PEDIDO.CALCULAR_VALOR_TOTAL(IT.EXPEDIDO, IT.TIPO_UNIDADE_MEDIDA, IT.QUANTIDADE_PESO,
         IT.VALOR_UNITARIO, IT.QUANTIDADE_EXPEDIDO, IT.QUANTIDADE, IT.PESO_MEDIO_ESTOQUE, PR.CODIGO_UNIDADE_PESO,
         PR.CODIGO_UNIDADE_MEDIDA, PR.PESO_LIQUIDO, CFG.CODIGO_PAIS_EMPRESA, TP.CODIGO_INDICE, CFG.MOEDA_ESTRANGEIRA1, 2,
         IT.DESCONTO) VALOR_TOTAL,
       NVL((SELECT MAX(IGI.ALIQUOTA_ICMS) FROM VARNO_VEN.ITEM_GRUPO_ICMS IGI
             WHERE IGI.ID_GRUPO_ICMS = PR.ID_GRUPO_ICMS AND IGI.DESTINO = UF.CODIGO_REGIAO
               AND IGI.SEQUENCIAL_CATEGORIA_PEDIDO = PE.SEQUENCIAL_CATEGORIA_PEDIDO), 0) ALIQ_ICMS,
       CASE WHEN NVL((SELECT MAX(CV.RECUPERA_IPI) FROM VARNO.CONFIG_VARNO CV), 0) = 1 AND NVL(EMP.INCIDE_IPI, 0) = 1
            THEN NVL(CF.ALIQUOTA_IPI, 0) ELSE 0 END ALIQ_IPI,
       CASE WHEN EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_GRUPO_ICMS IGI
                          WHERE IGI.ID_GRUPO_ICMS = PR.ID_GRUPO_ICMS AND IGI.DESTINO = UF.CODIGO_REGIAO
                            AND IGI.SEQUENCIAL_CATEGORIA_PEDIDO = PE.SEQUENCIAL_CATEGORIA_PEDIDO)
            THEN NULL ELSE '*' END PROBLEMA_CADASTRAL,
       NVL(PE.VALOR_FRETE, 0) ITEM_VALOR_FRETE, PE.TIPO_FRETE ITEM_TIPO_FRETE
  FROM VARNO_VEN.ITEM_PEDIDO IT
  JOIN VARNO_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
  LEFT JOIN VARNO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = PE.CODIGO_EMPRESA
  LEFT JOIN VARNO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PE.CODIGO_CLIENTE
  LEFT JOIN VARNO_MAT.ESTADO UF ON UF.UF = CL.UF
  JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
  LEFT JOIN VARNO_VEN.TABELA_PRECO TP ON TP.SEQUENCIAL_TABELA_PRECO = PE.SEQUENCIAL_TABELA_PRECO
  LEFT JOIN VARNO.CONFIG_VARNO CFG ON 1 = 1
  LEFT JOIN VARNO_MAT.CLASSIFICACAO_FISCAL CF ON CF.CODIGO_CLASSIFICACAO_FISCAL = PR.CODIGO_CLASSIFICACAO_FISCAL
 WHERE )") + condicao + QStringLiteral("\n ORDER BY IT.SEQUENCIAL_PEDIDO, IT.SEQUENCIAL_ITEM_PEDIDO");
}

// Update and commit run as one block. The orders come from the numbers held under key 2 of
// CLAUSULA_IN, not from the rows the report has loaded.
const char* const kSqlImpressos =
    "BEGIN\n"
    "  UPDATE VARNO_VEN.PEDIDO SET IMPRESSO = 1\n"
    "   WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2);\n"
    "  COMMIT;\n"
    "END;";

// A preview goes to a new PDF of the user's private temporary folder, never to a
// fixed name someone could have planted a link under.
QString saidaTextoPadrao(bool imprime) {
  // A real print needs no file; B_ImprimeClick opens the path just for a preview.
  if (imprime) return QString();
  return CriaArquivoTemporario(QStringLiteral("ImpressaoPedidos"), QStringLiteral("pdf"));
}

}  // namespace

// Two decimals at least and a third when needed: 1500 gives "1.500,00" and 2.125 gives "2,125".
QString FormataQuantidade(double valor) { return formata(valor, 2, 3); }
QString FormataPreco(double valor, int qtdeDecimal) {
  // The switch depends on the order's highest count, not on this price: in an order that has a
  // price with three decimals, 1.5 prints as "1,5000".
  return qtdeDecimal < 3 ? formata(valor, 2, 3) : formata(valor, 4, 5);
}

// Held in a static std::function, so the destination can be replaced for all instances without
// touching B_ImprimeClick.
std::function<QString(bool)> TF_DigitacaoPedidoParametroRelatorio::SaidaTexto = saidaTextoPadrao;

// The same kind of replaceable step for the banded report; it receives the prepared document, so
// whatever is put here need not read the queries.
std::function<void(TF_DigitacaoPedidoParametroRelatorio&, const report::Document&, bool)>
    TF_DigitacaoPedidoParametroRelatorio::SaidaRelatorio =
        [](TF_DigitacaoPedidoParametroRelatorio& f, const report::Document& doc, bool imprime) {
          if (!imprime) {
            f.Preview(nullptr, doc);
            return;
          }
          // A QPrinter made without arguments targets the system's default printer.
          QPrinter printer;
          doc.print(printer);
        };

// ------------------------------------------------------------------ the form

TF_DigitacaoPedidoParametroRelatorio::TF_DigitacaoPedidoParametroRelatorio(QWidget* parent)
    : forms::TF_Print_Form5(parent) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoParametroRelatorio"));
  setWindowTitle(QString::fromUtf8("Impressão de Pedidos"));
  F_DigitacaoPedidoParametroRelatorio = this;
  Q_Pedidos.setName("Q_Pedidos");
  Q_Pedidos.sql() = sqlPedidos();
  Q_ItemPedido.setName("Q_ItemPedido");
  // One order at a time through the parameter; abreItens sets it before each open.
  Q_ItemPedido.sql() = sqlItens(QStringLiteral("IT.SEQUENCIAL_PEDIDO = :sequencial_pedido")).toStdString();
  Q_Relatorio.setName("Q_Relatorio");
  // Worked out per order after the open; kept on the rows only.
  Q_Relatorio.setCachedUpdates(true);
  // These columns are not in the SQL: calculaLinhas fills them after the open, and the report
  // layouts refer to them by name.
  for (const char* f : {"RATEIO_FRETE", "VALOR_IPI", "TOTAL_ITEM", "TOTAL_ITEM_GERAL", "QTDE_DECIMAL"})
    Q_Relatorio.addField(f, db::FieldType::Float);
  Q_Relatorio.addField("VALOR_UNITARIO_TEXTO", db::FieldType::String, 30);
  // Wide enough for the whole text of kDivergencia, which has fewer than 90 characters.
  Q_Relatorio.addField("DIVERGENCIA", db::FieldType::String, 120);

  auto* corpo = new QWidget(this);
  auto* l = new QVBoxLayout(corpo);
  auto* emp = new QHBoxLayout();
  emp->addWidget(new QLabel(QStringLiteral("Empresa"), corpo));
  lbEmpresa = new QLabel(corpo);
  lbEmpresa->setObjectName(QStringLiteral("lbEmpresa"));
  emp->addWidget(lbEmpresa, 1);
  l->addLayout(emp);
  auto* grupos = new QHBoxLayout();
  // The position of each caption is its item index, compared elsewhere with lpVenda,
  // lpVendaMatricial and lpDistribuicao; a new order here would change what each choice prints.
  RadioGroup1 = new TRadioGroup(QStringLiteral("Layout"),
                                {QStringLiteral("Venda"), QStringLiteral("Venda (Matricial)"),
                                 QString::fromUtf8("Distribuição")},
                                corpo);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setItemIndex(lpVenda);
  // The same tie holds between these positions and fpContinuo, fpUmPorPagina and fpDoisPorPagina.
  RadioGroup2 = new TRadioGroup(QString::fromUtf8("Formato Página"),
                                {QString::fromUtf8("Contínuo"), QString::fromUtf8("Um por Página"),
                                 QString::fromUtf8("Dois por Página")},
                                corpo);
  RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
  RadioGroup2->setItemIndex(fpContinuo);
  grupos->addWidget(RadioGroup1);
  grupos->addWidget(RadioGroup2);
  l->addLayout(grupos);
  CheckBox2 = new QCheckBox(QString::fromUtf8("Somente Pedidos não Impressos"), corpo);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  l->addWidget(CheckBox2);
  formLayout()->addWidget(corpo);

  RadioGroup1->onClick = [this] { RadioGroup1Click(); };
  RadioGroup2->onClick = [this] { RadioGroup2Click(); };
  // Preview and print share one routine and differ just in the flag, so both work from the same
  // data and layout choice.
  EventoVisualizaFilho = [this] { B_ImprimeClick(false); };
  EventoImprimeFilho = [this] { B_ImprimeClick(true); };
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoParametroRelatorio::~TF_DigitacaoPedidoParametroRelatorio() {
  // Leaves the pointer alone when another instance has taken it over.
  if (F_DigitacaoPedidoParametroRelatorio == this) F_DigitacaoPedidoParametroRelatorio = nullptr;
}

void TF_DigitacaoPedidoParametroRelatorio::FormShow() {
  // An explicitly given list wins over the global one; with neither, the form opens with its
  // default choices and no company name.
  if (TF_DigitacaoPedido* l = lista ? lista : F_DigitacaoPedido) {
    // Looks at the list's current order. For model B the choices are set to what B_ImprimeClick
    // will use anyway and then locked, so the form shows what will be printed.
    if (l->MainTable.active() && !l->MainTable.isEmpty() &&
        l->MainTable.fieldByName("MODELO_IMPRESSAO_PEDIDO").asString() == "B") {
      RadioGroup1->setItemIndex(lpVenda);
      RadioGroup2->setItemIndex(fpUmPorPagina);
      RadioGroup1->setEnabled(false);
      RadioGroup2->setEnabled(false);
    }
    if (l->Q_Empresa.active() && !l->Q_Empresa.isEmpty()) lbEmpresa->setText(campo(l->Q_Empresa, "RAZAO_SOCIAL"));
  }
  codigo_representante = QStringLiteral("0");
  // marcaImpressos runs this member, so the form has to be shown, or the member set, before a
  // report marks its orders.
  SQL_Impressos = QString::fromLatin1(kSqlImpressos);
  Sql_Relatorio = QString::fromStdString(Q_Pedidos.sql().text());
  // The box applies to the distribution layout alone; RadioGroup1Click enables it when that layout
  // is picked.
  CheckBox2->setEnabled(false);
}

void TF_DigitacaoPedidoParametroRelatorio::RadioGroup1Click() {
  CheckBox2->setEnabled(RadioGroup1->itemIndex() == lpDistribuicao);
  // The matrix layout does not accept the continuous format, so picking it moves the page format
  // to two per page, whatever was chosen before. This does not run RadioGroup2Click.
  if (RadioGroup1->itemIndex() == lpVendaMatricial) RadioGroup2->setItemIndex(fpDoisPorPagina);
}

void TF_DigitacaoPedidoParametroRelatorio::RadioGroup2Click() {
  // Just the continuous format is refused; one per page stays open to the matrix layout, with a
  // shorter page.
  if (RadioGroup1->itemIndex() == lpVendaMatricial && RadioGroup2->itemIndex() == fpContinuo) {
    ui::prompts().information(QString::fromUtf8("Opção não permitida para \"Venda (Matricial)\""));
    RadioGroup2->setItemIndex(fpDoisPorPagina);
  }
}

void TF_DigitacaoPedidoParametroRelatorio::abreItens(const db::Value& pedido) {
  // Closed first, so the open below fetches the items of the new order.
  Q_ItemPedido.close();
  Q_ItemPedido.paramByName("sequencial_pedido").setValue(pedido);
  Q_ItemPedido.open();
}

// Reads the orders again, takes the text path and returns, or else builds the report rows, figures
// them, filters, prepares the document, marks the orders and sends it out. The steps of the report
// path depend on one another and should keep this order.
void TF_DigitacaoPedidoParametroRelatorio::B_ImprimeClick(bool imprime) {
  Q_Pedidos.close();
  Q_Pedidos.open();
  if (!Q_Pedidos.isEmpty()) abreItens(Q_Pedidos.fieldByName("SEQUENCIAL_PEDIDO").value());
  divergencia = false;

  // The first order decides for the whole run: if it is of model B, the orders after it are laid
  // out the same way, and the matrix choice is passed over.
  const bool modeloB = !Q_Pedidos.isEmpty() && Q_Pedidos.fieldByName("MODELO_IMPRESSAO_PEDIDO").asString() == "B";
  if (!modeloB && RadioGroup1->itemIndex() == lpVendaMatricial) {
    report::TextPrinter rd;
    rd.columnsPerLine = 80;
    rd.linesPerInch = 6;
    rd.defaultPitch = 10;
    rd.linesPerPage = RadioGroup2->itemIndex() == fpUmPorPagina ? 33 : 66;
    rd.title = QString::fromUtf8("Impressão de Pedidos");
    rd.output = SaidaTexto(imprime);
    rd.abrir();
    imprimeTexto(rd);
    rd.fechar();
    // Opened after fechar, once the printout has been closed.
    if (!imprime && !rd.output.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(rd.output));
    return;
  }

  // The report layouts read one row per item of every chosen order.
  QString pedidos = QString::fromStdString(Q_Pedidos.sql().text());
  // The order query becomes an inline view and the outer query does its own sorting. The text must
  // match the end of kSqlPedidos exactly, or nothing is removed.
  pedidos.replace(QStringLiteral("ORDER BY PEDIDO.NUMERO_PEDIDO"), QString());
  Q_Relatorio.close();
  // The left join keeps an order without items as a single row whose item columns are null;
  // calculaLinhas looks for that null. Sorting by order and then item puts the rows in the
  // sequence that the grouping expects.
  Q_Relatorio.sql() = ("SELECT P.*, I.* FROM (" + pedidos + ") P\n  LEFT JOIN (" +
                       sqlItens(QStringLiteral("IT.SEQUENCIAL_PEDIDO > 0")) +
                       ") I ON I.ITEM_SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                       " ORDER BY P.NUMERO_PEDIDO, I.SEQUENCIAL_ITEM_PEDIDO")
                          .toStdString();
  Q_Relatorio.open();
  // Runs before the filter is set, as it walks the rows by record number and needs the complete
  // set.
  calculaLinhas();
  if (!modeloB && RadioGroup1->itemIndex() == lpDistribuicao && CheckBox2->isChecked()) {
    // IMPRESSO belongs to the order and repeats on its rows, so the filter keeps or drops whole
    // orders and the totals worked out before stay right.
    Q_Relatorio.setFilter([](db::Dataset& d) { return d.fieldByName("IMPRESSO").asFloat() == 0; });
    Q_Relatorio.setFiltered(true);
  }
  // The report gets a pointer to this object, which therefore has to live until prepare has read
  // the rows.
  forms::DatasetRowSource linhas(Q_Relatorio);
  const report::Document doc = montaRelatorio(&linhas, modeloB).prepare();
  // Comes after prepare: an exception while laying out the document leaves the orders unmarked.
  marcaImpressos();
  SaidaRelatorio(*this, doc, imprime);
}

const QString kDivergencia =
    QString::fromUtf8("* Divergência: Favor Verificar ! Produto com problemas cadastrais (Ex: Grupo de ICMS)");

// Takes one order at a time: a first scan collects its items and finds where it ends, then a
// second pass writes the results of CalculaFiscalPedido back to the same rows. It also sets the
// form's divergencia flag when an order has a marked product.
void TF_DigitacaoPedidoParametroRelatorio::calculaLinhas() {
  db::Query& q = Q_Relatorio;
  divergencia = false;
  // Rows of one order are together (ordered by order); each order is worked out on its own.
  int inicio = 0;
  const int total = q.recordCount();
  while (inicio < total) {
    // Record numbers start at 1 while the indexes here start at 0, hence the + 1 on each setRecNo.
    q.setRecNo(inicio + 1);
    const double pedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    std::vector<ItemImpressao> itens;
    bool problema = false;
    // Ends one past the order's last row. For rows of orders 7, 7, 9 the first pass covers 0 to 1
    // with fim = 2, and the second starts at 2 and ends with fim = 3.
    int fim = inicio;
    for (; fim < total; ++fim) {
      q.setRecNo(fim + 1);
      if (q.fieldByName("SEQUENCIAL_PEDIDO").asFloat() != pedido) break;
      // The lone row of an order without items is part of the order but adds no line to the
      // calculation.
      if (q.fieldByName("ITEM_SEQUENCIAL_PEDIDO").isNull()) continue;
      itens.push_back({q.fieldByName("VALOR_TOTAL").asFloat(), q.fieldByName("VALOR_UNITARIO").asFloat(),
                       q.fieldByName("ALIQ_IPI").asFloat()});
      if (q.fieldByName("PROBLEMA_CADASTRAL").asString() == "*") problema = true;
    }
    // The scan may have stopped on the next order's first row; going back makes the freight and
    // its type come from this order.
    q.setRecNo(inicio + 1);
    const FiscalPedido f = CalculaFiscalPedido(itens, q.fieldByName("ITEM_VALOR_FRETE").asFloat(),
                                               QString::fromStdString(q.fieldByName("ITEM_TIPO_FRETE").asString()));
    divergencia = divergencia || problema;
    // Counts items, not rows: it moves on just for rows that have an item, the same test that
    // decided what went into the list, so each result lands on the row it came from.
    size_t k = 0;
    for (int r = inicio; r < fim; ++r) {
      q.setRecNo(r + 1);
      q.edit();
      // Order figures are repeated on each of its rows, so they can be read from whichever row is
      // current.
      q.fieldByName("TOTAL_ITEM_GERAL").setValue(db::Value(f.totalItemGeral));
      q.fieldByName("QTDE_DECIMAL").setValue(db::Value(static_cast<double>(f.qtdeDecimal)));
      // Null when the order has no marked product, which leaves its line in the group footer
      // blank.
      q.fieldByName("DIVERGENCIA").setValue(problema ? db::Value(kDivergencia.toStdString()) : db::Value());
      if (!q.fieldByName("ITEM_SEQUENCIAL_PEDIDO").isNull() && k < f.itens.size()) {
        const FiscalItem& it = f.itens[k++];
        q.fieldByName("RATEIO_FRETE").setValue(db::Value(it.rateioFrete));
        q.fieldByName("VALOR_IPI").setValue(db::Value(it.valorIpi));
        q.fieldByName("TOTAL_ITEM").setValue(db::Value(it.totalItem));
        // Formatted with the order's highest decimal count, so the prices of one order line up:
        // beside a price of 2.125, 1.5 becomes "1,5000".
        q.fieldByName("VALOR_UNITARIO_TEXTO")
            .setValue(db::Value(FormataPrecoRelatorio(q.fieldByName("VALOR_UNITARIO").asFloat(), f.qtdeDecimal)
                                    .toStdString()));
      }
      q.post();
    }
    inicio = fim;
  }
  // The loop ends on the last row, so the cursor goes back to the start; an empty result has no
  // row to go to.
  if (total > 0) q.first();
}

// Runs whatever SQL_Impressos holds at that moment; FormShow gives it the default.
void TF_DigitacaoPedidoParametroRelatorio::marcaImpressos() { db::exec(SQL_Impressos.toStdString()); }

// ------------------------------------------------------------------ text printout

void TF_DigitacaoPedidoParametroRelatorio::imprimeTexto(report::TextPrinter& rd) {
  const bool umPorPagina = RadioGroup2->itemIndex() == fpUmPorPagina;
  // The line where the next order starts: 1 for the top of a page, 35 for the lower half of 66
  // lines.
  int linha = 1;
  vQtdePedidos = 1;
  Q_Pedidos.first();
  bool primeiro = true;
  while (!Q_Pedidos.eof()) {
    if (!primeiro && linha == 1) rd.novaPagina();
    primeiro = false;
    imprimePedidoTexto(rd, linha);
    if (umPorPagina) {
      linha = 1;
    } else if (vQtdePedidos < 2) {
      linha = 35;
    } else {
      vQtdePedidos = 0;
      linha = 1;
    }
    ++vQtdePedidos;
    Q_Pedidos.next();
  }
}

void TF_DigitacaoPedidoParametroRelatorio::imprimePedidoTexto(report::TextPrinter& rd, int L) {
  db::Dataset& p = Q_Pedidos;
  // As long as the 80 columns set in columnsPerLine.
  const QString regra(80, '-');
  auto cab = [&](int l) {
    rd.impF(l, 1, regra);
  };
  rd.impF(L + 1, 2, "PEDIDO " + campo(p, "NUMERO_PEDIDO"));
  rd.impD(L + 1, 80, "DATA " + QString::fromStdString(p.fieldByName("DATA_EMISSAO").asDateTime().format("dd/mm/yyyy")));
  cab(L + 2);
  rd.impF(L + 3, 2, ("CLIENTE    " + QString::number(p.fieldByName("CODIGO_CLIENTE").asInteger()) + " - " +
                     campo(p, "NOME_CLIENTE")).left(49));
  rd.impF(L + 3, 50, ("VENDEDOR " + campo(p, "NOME_FANTASIA_REPRESENTANTE")).left(40));
  rd.impF(L + 4, 2, "ENDERECO   " + campo(p, "CLIENTE_ENDERECO_NUMERO"));
  rd.impF(L + 4, 50, "BAIRRO   " + campo(p, "CLIENTE_BAIRRO"));
  rd.impF(L + 5, 2, "CIDADE     " + campo(p, "CLIENTE_CIDADE") + "-" + campo(p, "CLIENTE_UF"));
  rd.impF(L + 5, 50, "FONE     " + campo(p, "FONE_CLIENTE"));
  rd.impF(L + 6, 2, "COND PAGTO " + campo(p, "DESCRICAO_CONDICAO_PAGAMENTO") + " - " + campo(p, "ESPECIE_COBRANCA"));
  cab(L + 7);
  rd.impF(L + 8, 2, QStringLiteral("PRODUTO"));
  rd.impF(L + 8, 10, QString::fromUtf8("DESCRIÇÃO"));
  rd.impF(L + 8, 52, QStringLiteral("UNID."));
  rd.impF(L + 8, 60, QStringLiteral("QTDE"));
  rd.impD(L + 8, 80, QString::fromUtf8("UNITÁRIO"));
  cab(L + 9);

  // Reopens the shared Q_ItemPedido, so the items of the previous order are gone from here on.
  abreItens(p.fieldByName("SEQUENCIAL_PEDIDO").value());
  db::Dataset& it = Q_ItemPedido;
  // Found in a pass of its own, since the first printed price already needs the highest count of
  // all the items.
  int qtdeDecimal = 0;
  for (it.first(); !it.eof(); it.next())
    qtdeDecimal = std::max(qtdeDecimal, DecimaisPreco(it.fieldByName("VALOR_UNITARIO").asFloat()));
  // Items fill lines L+10 to L+27; the two closing notes keep L+28 and L+29. An order with
  // more items than fit stops at L+25, marks "**Continua**" on line 27 of its block (the
  // page's line 27 for an order at the top) so no item shares that line, and goes on at L+11
  // of a new page.
  const int total = it.recordCount();
  int linha = L + 10;
  int n = 0;
  for (it.first(); !it.eof(); it.next(), ++n) {
    const int restantes = total - n;
    if (linha > L + 25 && restantes > L + 27 - linha + 1) {
      rd.impD(L + 26, 80, QStringLiteral("**Continua**"));
      rd.novaPagina();
      // L is this method's own copy. Moving it makes later breaks and the closing notes count from
      // the new page, while imprimeTexto still places the next order by its own line.
      L = 1;
      linha = L + 11;
    }
    rd.impF(linha, 2, campo(it, "CODIGO_PRODUTO"));
    rd.impF(linha, 10, campo(it, "NOME").left(40));
    rd.impF(linha, 52, campo(it, "TIPO_UNIDADE_MEDIDA_PRODUTO"));
    rd.impF(linha, 60, FormataQuantidade(it.fieldByName("QUANTIDADE").asFloat()));
    rd.impD(linha, 80, FormataPreco(it.fieldByName("VALOR_UNITARIO").asFloat(), qtdeDecimal));
    ++linha;
  }
  // Placed by L and not by the last item, so the notes keep their lines however short the order
  // is.
  rd.impF(L + 28, 3, QStringLiteral("FAVOR CONFERIR A MERCADORIA NO ATO DA ENTREGA"));
  rd.impF(L + 29, 3, QStringLiteral("NAO ACEITAREMOS RECLAMACOES POSTERIORES"));
}

// ------------------------------------------------------------------ report layouts

namespace {

using report::Element;

// The three type faces of the order report.
struct FontesPedido {
  report::FontSpec titulo, negrito, normal;
  FontesPedido() {
    titulo.pointSize = 14;
    titulo.bold = true;
    negrito.bold = true;
    negrito.pointSize = 8;
    normal.pointSize = 8;
  }
};

// One item column: its title, field, place and decimals (-1 text, -2 a text aligned right).
struct ColunaItem {
  QString titulo;
  const char* campo;
  double x, largura;
  int decimais;
};

// The company's logo and the report's title.
void cabecalhoPagina(report::Report& r, double w, const FontesPedido& f) {
  report::Band& cab = r.band(report::BandKind::PageHeader);
  cab.height = 20;
  // The logo is optional: a null result or a std::exception while loading it leaves the page with
  // its title alone.
  try {
    if (auto logo = common::RetornaLogotipoEmpresa()) cab.add(Element::picture(QRectF(0, 0, 40, 18), *logo));
  } catch (const std::exception&) {
  }
  // Leaves 45 mm free on both sides, so the title is centred on the page body whether or not the
  // logo is there.
  cab.add(Element::label(QRectF(45, 4, w - 90, 10), QStringLiteral("Pedidos de Venda"), f.titulo, Qt::AlignCenter));
}

// The order's fields at the head of its group, in rows of five millimetres; returns where the
// item titles go.
double camposDoPedido(report::Band& gh, bool distribuicao, bool modeloB, const FontesPedido& f) {
  double y = 1;
  // A label 28 wide with its field right after it. A pair at 65 puts the field at 93, and with a
  // width of 30 it ends at 123, just before a pair at 125.
  auto par = [&](double x, const QString& rotulo, const char* campo, double largura) {
    gh.add(Element::label(QRectF(x, y, 28, 5), rotulo, f.negrito));
    gh.add(Element::fieldText(QRectF(x + 28, y, largura, 5), QString::fromLatin1(campo), f.normal));
  };
  auto proxima = [&] { y += 5; };
  if (distribuicao) {
    par(0, QString::fromUtf8("Número Pedido:"), "NUMERO_PEDIDO", 30);
    par(65, QString::fromUtf8("Data Emissão:"), "DATA_EMISSAO", 30);
    proxima();
    par(0, QStringLiteral("Data Entrega:"), "DATA_ENTREGA", 30);
    par(65, QStringLiteral("Data Embarque:"), "DATA_FATURAMENTO", 30);
    proxima();
    par(0, QStringLiteral("Cliente:"), "NOME_CLIENTE", 120);
    proxima();
    par(0, QStringLiteral("Cidade:"), "CLIENTE_CIDADE", 50);
    par(85, QStringLiteral("UF:"), "CLIENTE_UF", 10);
    par(125, QStringLiteral("CEP:"), "CLIENTE_CEP", 30);
    proxima();
    // Four rows from a start of 1, so 21; the fuller head below has nine rows and returns 46.
    return y;
  }
  // Shared by the sale layout and model B, which differ here in the wording of two labels.
  par(0, QStringLiteral("Empresa:"), "RAZAO_SOCIAL_EMPRESA", 90);
  par(125, QStringLiteral("CNPJ:"), "CNPJ_EMPRESA", 35);
  proxima();
  par(0, QString::fromUtf8("Número Pedido:"), "NUMERO_PEDIDO", 30);
  par(65, QString::fromUtf8("Situação:"), "SITUACAO_PED", 30);
  proxima();
  par(0, modeloB ? QString::fromUtf8("Emissão:") : QString::fromUtf8("Data Emissão:"), "DATA_EMISSAO", 30);
  par(65, QStringLiteral("Data Entrega:"), "DATA_ENTREGA", 30);
  proxima();
  par(0, QStringLiteral("Cliente:"), "NOME_CLIENTE", 90);
  par(125, QStringLiteral("CNPJ:"), "CGC_CLIENTE", 35);
  proxima();
  par(0, QString::fromUtf8("Endereço:"), "ENDERECO_CLIENTE", 150);
  proxima();
  par(0, QStringLiteral("Cidade:"), "CLIENTE_CIDADE", 50);
  par(85, QStringLiteral("UF:"), "CLIENTE_UF", 10);
  par(125, QStringLiteral("CEP:"), "CLIENTE_CEP", 30);
  proxima();
  par(0, QStringLiteral("Agente:"), "NOME_FANTASIA_REPRESENTANTE", 60);
  par(95, QStringLiteral("Ordem de Entrega:"), "ORDEM_CARREGAMENTO", 15);
  par(140, QStringLiteral("Romaneio:"), "SEQUENCIAL_ROMANEIO", 20);
  proxima();
  par(0, QStringLiteral("Categoria:"), "DESCRICAO_CATEGORIA", 60);
  par(95, modeloB ? QString::fromUtf8("Tabela de Preço:") : QString::fromUtf8("Tabela Preço:"),
      "DESCRICAO_TABELA_PRECO", 60);
  proxima();
  par(0, QString::fromUtf8("Condição Pgto:"), "DESCRICAO_CONDICAO_PAGAMENTO", 60);
  par(95, QString::fromUtf8("Espécie Pgto:"), "DESCRICAO_ESPECIE_COBRANCA", 60);
  proxima();
  return y;
}

// Widths are in the page's millimetres. The field names must be columns of Q_Relatorio, and the
// places of the summed columns are repeated in rodapeDoPedido, so a moved column has to be moved
// there too.
QList<ColunaItem> colunasItens(bool distribuicao, bool modeloB) {
  if (distribuicao)
    return {{QStringLiteral("Produto"), "CODIGO_PRODUTO", 0, 20, -1},
            {QString::fromUtf8("Descrição"), "NOME", 20, 100, -1},
            {QStringLiteral("Qtde. Solicitada"), "QUANTIDADE", 120, 30, 3},
            {QStringLiteral("Unid."), "TIPO_UNIDADE_MEDIDA_PRODUTO", 155, 20, -1}};
  // These columns reach 246, against 180 for the sale layout, which is why montaRelatorio turns
  // the page for model B.
  if (modeloB)
    return {{QStringLiteral("Item"), "COD_NOME_PRODUTO", 0, 58, -1},
            {QStringLiteral("Produto"), "TIPO_UNIDADE_MEDIDA_PRODUTO", 58, 12, -1},
            {QStringLiteral("Quantidade"), "QUANTIDADE", 70, 18, 3},
            {QStringLiteral("IPI (%)"), "ALIQ_IPI", 88, 13, 2},
            {QStringLiteral("Valor Un."), "VALOR_UNITARIO_TEXTO", 101, 20, -2},
            {QStringLiteral("Total Produto"), "VALOR_TOTAL", 121, 22, 2},
            {QStringLiteral("ICMS (%)"), "ALIQ_ICMS", 143, 15, 2},
            {QStringLiteral("Valor IPI"), "VALOR_IPI", 158, 18, 2},
            {QStringLiteral("Total Item"), "TOTAL_ITEM", 176, 22, 2},
            {QStringLiteral("Div"), "PROBLEMA_CADASTRAL", 199, 7, -1},
            {QStringLiteral("Peso Bruto"), "PESO_BRUTO", 206, 20, 3},
            {QString::fromUtf8("Peso Líquido"), "PESO_LIQUIDO", 226, 20, 3}};
  return {{QStringLiteral("Produto"), "CODIGO_PRODUTO", 0, 16, -1},
          {QString::fromUtf8("Descrição"), "NOME", 16, 58, -1},
          {QStringLiteral("Quantidade"), "QUANTIDADE", 74, 20, 3},
          {QStringLiteral("Un."), "TIPO_UNIDADE_MEDIDA_PRODUTO", 96, 10, -1},
          {QString::fromUtf8("Val.Unitário"), "VALOR_UNITARIO_TEXTO", 106, 22, -2},
          {QStringLiteral("Valor Total"), "VALOR_TOTAL", 128, 22, 2},
          {QStringLiteral("Peso"), "PESO_LIQUIDO", 150, 20, 3},
          {QStringLiteral("Div"), "PROBLEMA_CADASTRAL", 172, 8, -1}};
}

// The item titles under the order's fields (closing the group's head at y) and one detail line
// per item.
void itens(report::Report& r, report::Band& gh, double y, double w, const QList<ColunaItem>& cols,
           const FontesPedido& f) {
  // Everything below hangs on y: for the distribution head, 21 becomes 22, the rule falls at 27.5
  // and the band is 28.5 high.
  y += 1;
  for (const ColunaItem& c : cols)
    gh.add(Element::label(QRectF(c.x, y, c.largura, 5), c.titulo, f.negrito,
                          c.decimais == -1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter));
  gh.add(Element::hline(y + 5.5, 0, w));
  gh.height = y + 6.5;

  report::Band& det = r.band(report::BandKind::Detail);
  det.height = 4.5;
  for (const ColunaItem& c : cols) {
    // Takes the same place, width and alignment as its title, so numbers and right-aligned texts
    // end under the title's last letter.
    Element e = Element::fieldText(QRectF(c.x, 0, c.largura, 4.5), QString::fromLatin1(c.campo), f.normal,
                                   c.decimais == -1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                    : Qt::AlignRight | Qt::AlignVCenter);
    // the unit price is the text worked out per order (four decimals for the whole order)
    if (c.decimais >= 0) e.decimals = c.decimais;
    det.add(e);
  }
}

// The order's totals, notes and (but for distribution) the tax group divergence.
void rodapeDoPedido(report::Band& gf, double w, bool distribuicao, bool modeloB, const FontesPedido& f) {
  double fy = 1;
  gf.add(Element::hline(0.5, 0, w));
  gf.add(Element::label(QRectF(0, fy, 30, 5), QStringLiteral("TOTAL"), f.negrito));
  // Sums a field over the order's group. The x and width given are those of the item column, which
  // puts the total right under its figures.
  auto soma = [&](double x, double largura, const char* campo, int decimais) {
    gf.add(Element::total(QRectF(x, fy, largura, 5), QString::fromLatin1(campo), report::Aggregate::Sum, decimais,
                          f.negrito));
  };
  if (distribuicao) {
    soma(120, 30, "QUANTIDADE", 3);
  } else if (modeloB) {
    soma(121, 22, "VALOR_TOTAL", 2);
    soma(158, 18, "VALOR_IPI", 2);
    soma(176, 22, "TOTAL_ITEM", 2);
    soma(206, 20, "PESO_BRUTO", 3);
    soma(226, 20, "PESO_LIQUIDO", 3);
  } else {
    soma(74, 20, "QUANTIDADE", 3);
    soma(128, 22, "VALOR_TOTAL", 2);
    soma(150, 20, "PESO_LIQUIDO", 3);
  }
  fy += 6;
  gf.add(Element::label(QRectF(0, fy, 30, 5),
                        distribuicao ? QString::fromUtf8("Observações:") : QString::fromUtf8("Observações"),
                        f.negrito));
  // A memo because the notes run over several lines: kSqlPedidos joins them with carriage returns.
  gf.add(Element::memo(QRectF(30, fy, w - 30, 5), QStringLiteral("OBSERVACOES_CONCATENADAS"), f.normal));
  fy += 7;
  if (!distribuicao) {
    // empty for an order whose products all have their ICMS group
    gf.add(Element::fieldText(QRectF(0, fy, w, 5), QStringLiteral("DIVERGENCIA"), f.negrito));
    fy += 6;
  }
  // Follows what was added: 14 for distribution, 20 where the divergence line takes its 6.
  gf.height = fy;
}

// The maker's line, the date, the page number and, in model B, the user who typed the order.
void rodapePagina(report::Report& r, double w, bool modeloB, const FontesPedido& f) {
  report::Band& rod = r.band(report::BandKind::PageFooter);
  rod.height = 7;
  rod.add(Element::hline(0.5, 0, w));
  rod.add(Element::label(QRectF(0, 1.5, 50, 5), QStringLiteral("QUIMBREL Software"), f.normal));
  rod.add(Element::system(QRectF(70, 1.5, 40, 5), report::SysData::Date, QString(), f.normal));
  rod.add(Element::system(QRectF(w - 40, 1.5, 40, 5), report::SysData::PageNumber, QString(), f.normal,
                          Qt::AlignRight | Qt::AlignVCenter));
  // Model B starts each order on a new page, so a page has one order's user to show.
  if (modeloB) {
    rod.add(Element::label(QRectF(115, 1.5, 15, 5), QString::fromUtf8("Usuário: "), f.normal));
    rod.add(Element::fieldText(QRectF(130, 1.5, 30, 5), QStringLiteral("USUARIO_DIGITACAO"), f.normal));
  }
}

}  // namespace

report::Report TF_DigitacaoPedidoParametroRelatorio::montaRelatorio(const report::RowSource* linhas,
                                                                    bool modeloB) const {
  // Model B uses the sale layout whatever is chosen, so distribuicao and modeloB are never both
  // true in the helpers below.
  const int layout = modeloB ? lpVenda : RadioGroup1->itemIndex();
  const bool distribuicao = layout == lpDistribuicao;
  // model B orders print one per page, as the form fixes when it opens over one
  const int formato = modeloB ? fpUmPorPagina : RadioGroup2->itemIndex();
  report::Report r;
  r.title = QStringLiteral("Pedidos de Venda");
  // model B's twelve item columns need the page's width
  if (modeloB) r.setOrientation(QPageLayout::Landscape);
  r.setSource(linhas);
  // Read after the orientation is set, since rules, notes and the page number are placed by it.
  const double w = r.bodyWidth();
  const FontesPedido fontes;
  cabecalhoPagina(r, w, fontes);

  // Starts a new group when the order key changes, so the rows of one order have to arrive
  // together.
  report::Group& g = r.addGroup(QStringLiteral("SEQUENCIAL_PEDIDO"));
  // Page breaks between orders follow the page format.
  if (formato == fpUmPorPagina) g.newPage = true;
  // True for group numbers 2, 4, 6 and so on, which puts two orders between breaks. The continuous
  // format sets neither rule and lets orders follow one another.
  if (formato == fpDoisPorPagina) g.newPageBefore = [](int grupo) { return grupo > 0 && grupo % 2 == 0; };
  // The order's fields come first, as the row they end on tells itens where to put the titles and
  // how high to make the header.
  const double y = camposDoPedido(g.header, distribuicao, modeloB, fontes);
  itens(r, g.header, y, w, colunasItens(distribuicao, modeloB), fontes);
  rodapeDoPedido(g.footer, w, distribuicao, modeloB, fontes);
  rodapePagina(r, w, modeloB, fontes);
  return r;
}

}  // namespace varno::orders
