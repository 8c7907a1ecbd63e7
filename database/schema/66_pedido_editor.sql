-- What the order editor reads besides the order list: company and user switches,
-- customer and category flags, the status inputs, commissions, chain distribution,
-- and the species-permission routine of the collection-species package.
-- Tables that later files also create are declared here with all of their columns.

ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS limite_itens_pedido numeric(5);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS utiliza_replicacao_dados numeric(1);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS total_itens_nota numeric(5);

ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS filtro_categoria_pedido numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS filtro_digitacao_pedido varchar(1);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS cota_estoque_segmentar varchar(1);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS frete_padrao numeric(1);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS ativar_controle_anali_credito numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS utiliza_frete_pedido numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS corte_automatico_pedido numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS busca_especie_cobranca_venda numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS id_especie_cobranca_padrao numeric(10);

ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS visualiza_frete_pedido numeric(1) DEFAULT 0;
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS permite_liberar_preco_venda numeric(1) DEFAULT 0;
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS id_entidade numeric(10);

ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS id_entidade numeric(10);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS cgc_matriz varchar(20);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS tipo_limite_pedido varchar(1);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS uf varchar(2);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS exige_inf_pedido_compra_xml numeric(1) DEFAULT 0;
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS ignorar_limite_credito_matriz numeric(1) DEFAULT 0;
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS codigo_modalidade_frete numeric(1);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS cobrar_frete_venda numeric(1) DEFAULT 0;

ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS codigo_entidade numeric(10);
ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS fantasia varchar(100);
ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS cep varchar(9);

ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS bloqueio_por_limite numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS necessita_aprovacao numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS sub_operacao varchar(10);
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS gerar_nota_remessa numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS informar_qtde_aux_mov_estoque numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS utiliza_cota_estoque numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS consulta_sit_cliente_sefaz numeric(1);

ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS desconto_especial numeric(7,2) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS pedido_plataforma numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_tabela_preco numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS pedido_cliente varchar(15);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS data_faturamento oracle.date;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS data_criacao oracle.date;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS codigo_modalidade_frete numeric(1);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS cobrar_frete_venda numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS valor_frete numeric(15,2) DEFAULT 0;

ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso numeric(12,3) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS expedido numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(12,3) DEFAULT 0;

ALTER TABLE varno_ven.tabela_preco ADD COLUMN IF NOT EXISTS tipo_qtde_negociada varchar(1);
ALTER TABLE varno_ven.tabela_preco ADD COLUMN IF NOT EXISTS variacao_unidade_vendida numeric(1) DEFAULT 0;

ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS tipo varchar(2);
ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS valida_minimo_parcelas varchar(1);
ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS valor_minimo_parcela numeric(15,2);
ALTER TABLE varno_fin.especie_cobranca_cliente ADD COLUMN IF NOT EXISTS padrao numeric(1) DEFAULT 0;

ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS sequencial_nota numeric(10);
ALTER TABLE varno_nfe.parametros ADD COLUMN IF NOT EXISTS versao_xml_nfe varchar(10);


-- Sales regions an agent serves.
CREATE TABLE IF NOT EXISTS varno_fin.regiao_representante (
  codigo_representante    numeric(10) NOT NULL,
  sequencial_regiao_venda numeric(10) NOT NULL,
  PRIMARY KEY (codigo_representante, sequencial_regiao_venda)
);

ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS categoria_default numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS faturamento_produto_falta numeric(1) DEFAULT 0;

-- Categories an agent or a customer may use; DEFAULT 1 marks the proposed one.
CREATE TABLE IF NOT EXISTS varno_ven.categoria_pedido_representante (
  sequencial_categoria_pedido numeric(10) NOT NULL,
  codigo_representante        numeric(10) NOT NULL,
  "default"                   numeric(1) DEFAULT 0
);
CREATE TABLE IF NOT EXISTS varno_ven.categoria_pedido_cliente (
  sequencial_categoria_pedido numeric(10) NOT NULL,
  codigo_cliente              numeric(10) NOT NULL,
  "default"                   numeric(1) DEFAULT 0
);
-- Companies that may use a category whose PERMISSAO_EMPRESA is 1.
CREATE TABLE IF NOT EXISTS varno_ven.categoria_pedido_empresa (
  sequencial_categoria_pedido numeric(10) NOT NULL,
  codigo_empresa              numeric(5) NOT NULL
);
-- Instalments of a payment condition.
CREATE TABLE IF NOT EXISTS varno_ven.parcela_condicao (
  sequencial_condicao_pagamento numeric(10) NOT NULL,
  numero_parcela                numeric(3) NOT NULL,
  dias                          numeric(5)
);
-- Payment terms of a credit situation (also declared by a later file); PRINCIPAL 1 marks the default one.
CREATE TABLE IF NOT EXISTS varno_fin.condicao_situacao (
  sequencial_situacao_cliente   numeric(10) NOT NULL,
  sequencial_condicao_pagamento numeric(10) NOT NULL,
  principal                     numeric(1) DEFAULT 0
);
ALTER TABLE varno_fin.condicao_situacao ADD COLUMN IF NOT EXISTS codigo_empresa numeric(5);

-- Block and release history of a price table; the most recent SITUACAO 'B' blocks it.
CREATE TABLE IF NOT EXISTS varno_ven.ocorrencia_tabela_preco (
  sequencial_tabela_preco numeric(10) NOT NULL,
  data                    oracle.date NOT NULL,
  situacao                varchar(1)
);

-- Price indices (currencies) of price tables.
CREATE TABLE IF NOT EXISTS varno_fin.indice (
  codigo_indice numeric(10) PRIMARY KEY,
  descricao     varchar(100)
);

-- Electronic invoices: SITUACAO 'A' authorised, 'D' denied.
CREATE TABLE IF NOT EXISTS varno_nfe.nota_fiscal (
  sequencial_nota numeric(10) PRIMARY KEY,
  tipo_documento  numeric(1),
  situacao        varchar(1)
);

-- Agents (also declared by later files, with these columns among them).
CREATE TABLE IF NOT EXISTS varno_fin.representante (
  codigo_representante numeric(10) PRIMARY KEY,
  razao_social         varchar(100),
  fone                 varchar(30),
  e_mail               varchar(200),
  id_entidade          numeric(10)
);
ALTER TABLE varno_fin.representante ADD COLUMN IF NOT EXISTS tipo_agente varchar(1);
ALTER TABLE varno_fin.representante ADD COLUMN IF NOT EXISTS venda_padrao varchar(10);
ALTER TABLE varno_fin.representante ADD COLUMN IF NOT EXISTS nome_fantasia varchar(100);

-- Delivery places of a customer (also declared by later files).
CREATE TABLE IF NOT EXISTS varno_fin.local_entrega (
  id_local_entrega numeric(10) PRIMARY KEY,
  codigo_cliente   numeric(10) NOT NULL,
  endereco         varchar(200),
  numero           varchar(20),
  bairro           varchar(100),
  cidade           varchar(100),
  cep              varchar(9)
);
ALTER TABLE varno_fin.local_entrega ADD COLUMN IF NOT EXISTS uf varchar(2);

-- Who may ask for a credit change, per company (also declared by a later file).
CREATE TABLE IF NOT EXISTS varno_ven.permissao_analise_credito (
  codigo_empresa    numeric(5) NOT NULL,
  usuario           varchar(30) NOT NULL,
  solicitar_credito numeric(1) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, usuario)
);

CREATE TABLE IF NOT EXISTS varno_ven.secao_comercial_cliente (
  id_secao_comercial numeric(10) NOT NULL,
  codigo_cliente     numeric(10) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.item_distribuicao_pedido (
  sequencial_pedido numeric(10) NOT NULL,
  sequencial_item_pedido numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_ven.pedido_distribuicao_rede (
  sequencial_pedido numeric(10) NOT NULL,
  sequencial_produto numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_ven.equipe_venda_membro (
  id_equipe_venda      numeric(10) NOT NULL,
  codigo_representante numeric(10) NOT NULL
);
-- Return bulletins; OPERACAO 'R' is a redelivery.
CREATE TABLE IF NOT EXISTS varno_ven.boletim_ocorrencia (
  id_boletim_ocorrencia numeric(10) PRIMARY KEY,
  sequencial_pedido     numeric(10),
  operacao              varchar(1),
  data                  oracle.date
);
CREATE TABLE IF NOT EXISTS varno_fin.especie_comissao (
  id_especie_comissao numeric(10) PRIMARY KEY,
  descricao           varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_fin.conta_corrente_agente (
  id_conta_corrente_agente numeric(12) PRIMARY KEY,
  sequencial_pedido        numeric(10),
  id_especie_comissao      numeric(10),
  data_criacao             oracle.date,
  data_lancamento          oracle.date,
  operacao                 varchar(1),
  documento                varchar(30),
  titulo                   varchar(30),
  valor_base               numeric(15,2),
  aliquota_comissao        numeric(7,4),
  valor_comissao           numeric(15,2)
);

-- Species a payment condition admits; a condition without rows admits every species.
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca_condicao (
  sequencial_condicao_pagamento numeric(10) NOT NULL,
  id_especie_cobranca           numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_condicao_pagamento, id_especie_cobranca)
);

CREATE SCHEMA IF NOT EXISTS varno_fin_pkg_especie_cobranca AUTHORIZATION "VARNO";
CREATE OR REPLACE FUNCTION varno_fin_pkg_especie_cobranca.especie_cobranca_permitida(
  p_especie double precision, p_condicao double precision) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN NOT EXISTS (SELECT 1 FROM varno_fin.especie_cobranca e WHERE e.id_especie_cobranca = p_especie) THEN 0
           WHEN NOT EXISTS (SELECT 1 FROM varno_fin.especie_cobranca_condicao c
                             WHERE c.sequencial_condicao_pagamento = p_condicao) THEN 1
           WHEN EXISTS (SELECT 1 FROM varno_fin.especie_cobranca_condicao c
                         WHERE c.sequencial_condicao_pagamento = p_condicao
                           AND c.id_especie_cobranca = p_especie) THEN 1
           ELSE 0 END::numeric
$$;
COMMENT ON FUNCTION varno_fin_pkg_especie_cobranca.especie_cobranca_permitida(double precision, double precision)
  IS '1 when the species exists and the payment condition admits it (no rows for the condition: any species), else 0';

GRANT USAGE ON SCHEMA varno_fin_pkg_especie_cobranca TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_fin_pkg_especie_cobranca.especie_cobranca_permitida(double precision, double precision)
  TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_nfe.nota_fiscal, varno_fin.representante, varno_fin.local_entrega,
  varno_ven.permissao_analise_credito, varno_ven.secao_comercial_cliente, varno_ven.item_distribuicao_pedido,
  varno_ven.pedido_distribuicao_rede, varno_ven.equipe_venda_membro, varno_ven.boletim_ocorrencia,
  varno_fin.especie_comissao, varno_fin.conta_corrente_agente, varno_fin.especie_cobranca_condicao,
  varno_fin.regiao_representante, varno_ven.categoria_pedido_representante, varno_ven.categoria_pedido_cliente,
  varno_ven.parcela_condicao, varno_fin.condicao_situacao, varno_ven.ocorrencia_tabela_preco,
  varno_fin.indice, varno_ven.categoria_pedido_empresa TO "VARNO_USER";
