-- Sales: company parameters, orders, manifests and the registers the manifest list joins.
-- The manifest row follows the list form's update statements; the order row carries what the
-- shared routines and the manifest screens read. Screens that need more columns add them in
-- their own files.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- Commercial parameters, one row per company.
CREATE TABLE varno_ven.parametros (
  codigo_empresa                numeric(5) PRIMARY KEY REFERENCES varno_fis.empresa (codigo_empresa),
  frete_padrao                  numeric(1),           -- default freight modality (VARNO_FIS.MODALIDADE_FRETE_NFE)
  desabilitar_pesagem_balancao  numeric(1) DEFAULT 0,
  permite_pesagem_mult_romaneio numeric(1) DEFAULT 0,
  utiliza_monitoramento_viagem  numeric(1) DEFAULT 0,
  layout_integracao             varchar(20),          -- 'R' Ravex
  tipo_monitoramento            varchar(20),
  caminho_exportacao_xml        varchar(500),
  integra_safe_trace            numeric(1) DEFAULT 0,
  destinatario_safe_trace       varchar(200),
  temperatura_minima            numeric(6,2),
  versao_xml_nfe                varchar(10),
  ativar_integracao_multi_cte   numeric(1) DEFAULT 0,
  tipo_nome_cliente             varchar(1) DEFAULT 'R',   -- 'R' company name, else trade name
  expedicao_manual_simplificada numeric(1) DEFAULT 0,
  filtro_digitacao_pedido       numeric(1) DEFAULT 0,
  mail_faturamento_saida        varchar(200)
);

CREATE TABLE varno_ven.entidade (
  id_entidade numeric(10) PRIMARY KEY,
  nome        varchar(100) NOT NULL,
  cgc         varchar(20),
  ativa       numeric(1) DEFAULT 1
);

CREATE TABLE varno_ven.categoria_pedido (
  sequencial_categoria_pedido numeric(10) PRIMARY KEY,
  descricao                   varchar(100) NOT NULL,
  ativa                       numeric(1) DEFAULT 1,
  permissao_empresa           numeric(1) DEFAULT 0,
  consulta_sit_cliente_sefaz  numeric(1),
  gerar_nota_remessa          numeric(1),
  bloqueio_por_limite         numeric(1) DEFAULT 0,
  retorno_benef_terceiro      numeric(1) DEFAULT 0
);

CREATE TABLE varno_ven.transportadora (
  sequencial_transportadora     numeric(10) PRIMARY KEY,
  razao_social                  varchar(100) NOT NULL,
  cgc                           varchar(20),
  utiliza_sistema_monitoramento numeric(1) DEFAULT 0,
  ativa                         numeric(1) DEFAULT 1
);

CREATE TABLE varno_ven.armazem_exportacao (
  id_armazem_exportacao numeric(10) PRIMARY KEY,
  nome                  varchar(100) NOT NULL
);

CREATE TABLE varno_ven.setor_entrega (
  id_setor_entrega     numeric(10) PRIMARY KEY,
  codigo_empresa       numeric(5),
  codigo_setor_entrega varchar(20),
  descricao            varchar(100) NOT NULL,
  ativo                numeric(1) DEFAULT 1
);

CREATE TABLE varno_ven.tipo_operacao_transp (
  id_tipo_operacao_transp numeric(10) PRIMARY KEY,
  descricao               varchar(100) NOT NULL
);

CREATE TABLE varno_ven.motivo_cancelamento_romaneio (
  id_motivo_cancelamento numeric(10) PRIMARY KEY,
  descricao              varchar(100) NOT NULL
);

CREATE TABLE varno_ven.permissao_cancelar_romaneio (
  codigo_empresa numeric(5) NOT NULL,
  usuario        varchar(30) NOT NULL,
  PRIMARY KEY (codigo_empresa, usuario)
);

-- The loading manifest.
CREATE SEQUENCE varno_ven.sq_romaneio;
CREATE TABLE varno_ven.romaneio (
  sequencial_romaneio         numeric(10) PRIMARY KEY,
  codigo_empresa              numeric(5) NOT NULL,
  sequencial_transportadora   numeric(10),
  data                        oracle.date NOT NULL,
  observacoes                 varchar(4000),
  exportacao                  numeric(1) DEFAULT 0,
  data_saida                  oracle.date,
  frete                       varchar(1),           -- 'E' / 'D'
  embarcacao                  varchar(100),
  data_remessa                oracle.date,
  placa_veiculo               varchar(10),
  uf_placa                    varchar(2),
  placa_carreta               varchar(10),
  placa_carreta2              varchar(10),
  numero_lacre                varchar(100),
  tipo_transporte             varchar(2) DEFAULT 'PR',   -- 'PR' own, 'TE' outside carrier
  codigo_veiculo              numeric(10),
  codigo_motorista            numeric(10),
  sequencial_regiao_venda     numeric(10),
  codigo_entregador           numeric(10),
  codigo_entregador2          numeric(10),
  liberado                    numeric(1) DEFAULT 0,
  sequencial_romaneio_mestre  numeric(10),
  observacao_nota_geral       varchar(4000),
  expedido                    numeric(1) DEFAULT 0,
  valor_frete                 numeric(15,2) DEFAULT 0,
  carregamento                oracle.date,
  id_pesagem                  numeric(10),
  id_cte_pedido               numeric(10),
  selo_fiscal_numero          varchar(20),
  selo_fiscal_digito          varchar(2),
  selo_fiscal_serie           varchar(5),
  local_expedicao             varchar(1) DEFAULT 'L',    -- 'L' local, 'A' export warehouse, 'M'
  id_armazem_exportacao       numeric(10),
  possui_romaneio_transbordo  numeric(1) DEFAULT 0,
  id_setor_entrega            numeric(10),
  status_monitoramento        varchar(1),                -- null/'P', 'A', 'M', 'C'
  data_envio_monitoramento    oracle.date,
  usuario_envio_monitoramento varchar(30),
  data_cancelamento_moni      oracle.date,
  usuario_cancelamento_moni   varchar(30),
  protocolo_envio_moni        varchar(100),
  xml_envio_monitoramento     text,
  xml_retorno_monitoramento   text,
  codigo_modalidade_frete     numeric(1),
  situacao                    varchar(1) DEFAULT 'A',    -- 'A' active, 'C' cancelled
  numero_container            varchar(30),
  numero_lacre_agencia        varchar(100),
  horario_saida               varchar(5),                -- HH:MM
  horario_saida_remessa       varchar(5),
  id_tipo_operacao_transp     numeric(10),
  km_inicial                  numeric(10),
  km_final                    numeric(10),
  data_baixa                  oracle.date,
  usuario_baixa               varchar(30),
  data_visto                  oracle.date,
  usuario_visto               varchar(30),
  vale                        numeric(15,2),
  data_retorno                oracle.date,
  data_financeiro             oracle.date,
  transbordo_carga            numeric(1) DEFAULT 0,
  data_cancelamento           oracle.date,
  usuario_cancelamento        varchar(30),
  id_motivo_cancelamento      numeric(10),
  codigo_objeto_custo         numeric(10),
  arquivo_gerado              text
);
CREATE INDEX ON varno_ven.romaneio (codigo_empresa, data);
CREATE INDEX ON varno_ven.romaneio (sequencial_romaneio_mestre);

CREATE SEQUENCE varno_ven.sq_romaneio_certificado;
CREATE TABLE varno_ven.romaneio_certificado (
  id_romaneio_certificado numeric(10) PRIMARY KEY,
  sequencial_romaneio     numeric(10) NOT NULL,
  numero_certificado      varchar(50)
);
CREATE INDEX ON varno_ven.romaneio_certificado (sequencial_romaneio);

-- Traceability status of a manifest ('P' pending, 'E' sent).
CREATE SEQUENCE varno_ven.sq_safetrace;
CREATE TABLE varno_ven.safetrace (
  id_safetrace        numeric(10) PRIMARY KEY,
  sequencial_romaneio numeric(10) NOT NULL,
  status              varchar(1) DEFAULT 'P',
  data_envio          oracle.date,
  usuario_envio       varchar(30),
  xml                 text
);
CREATE INDEX ON varno_ven.safetrace (sequencial_romaneio);
CREATE SEQUENCE varno_ven.sq_safetrace_pedido;
CREATE TABLE varno_ven.safetrace_pedido (
  id_safetrace_pedido numeric(10) PRIMARY KEY,
  id_safetrace        numeric(10) NOT NULL,
  sequencial_pedido   numeric(10) NOT NULL
);

-- The sales order header and its items.
CREATE SEQUENCE varno_ven.sq_pedido;
CREATE TABLE varno_ven.pedido (
  sequencial_pedido              numeric(10) PRIMARY KEY,
  numero_pedido                  varchar(20),
  codigo_empresa                 numeric(5) NOT NULL,
  data_emissao                   oracle.date NOT NULL,
  data_entrega                   oracle.date,
  codigo_cliente                 numeric(10),
  codigo_cliente_remessa         numeric(10),
  codigo_representante           numeric(10),
  sequencial_regiao_venda        numeric(10),
  sequencial_categoria_pedido    numeric(10),
  id_especie_cobranca            numeric(10),
  sequencial_condicao_pagamento  numeric(10),
  tipo_frete                     varchar(1),            -- 'C' CIF, 'F' FOB
  local_expedicao                varchar(1) DEFAULT 'L',
  situacao                       varchar(1) DEFAULT 'P',
  fechado                        numeric(1) DEFAULT 0,
  revalidar_pedido               numeric(1) DEFAULT 0,
  sequencial_romaneio            numeric(10),
  ordem_carregamento             numeric(5),
  usuario_inclusao_romaneio      varchar(30),
  data_inclusao_romaneio         oracle.date,
  reentrega                      numeric(1) DEFAULT 0,
  situacao_sefaz_expedicao       varchar(1),
  situacao_sefaz_remessa         varchar(1),
  distribuicao_rede              numeric(1) DEFAULT 0,
  sequencial_pedido_origem       numeric(10),
  pedido_refaturado              numeric(1) DEFAULT 0,
  quantidade_prevista            numeric(12,3),
  valor_total                    numeric(15,2) DEFAULT 0,
  peso_bruto                     numeric(12,3) DEFAULT 0,
  observacao                     varchar(4000),
  usuario_digitacao              varchar(30),
  data_cancelamento              oracle.date,
  sequencial_motivo_cancelamento numeric(10),
  cartao_situacao                varchar(20)
);
CREATE INDEX ON varno_ven.pedido (sequencial_romaneio);
CREATE INDEX ON varno_ven.pedido (codigo_empresa, data_emissao);

CREATE SEQUENCE varno_ven.sq_item_pedido;
CREATE TABLE varno_ven.item_pedido (
  sequencial_item_pedido numeric(10) PRIMARY KEY,
  sequencial_pedido      numeric(10) NOT NULL REFERENCES varno_ven.pedido (sequencial_pedido),
  codigo_produto         varchar(20) NOT NULL,
  quantidade             numeric(12,3) DEFAULT 0,
  valor_unitario         numeric(15,4) DEFAULT 0,
  peso_bruto             numeric(12,3) DEFAULT 0,
  expedido               numeric(12,3) DEFAULT 0,
  rotulo                 varchar(20)               -- 'CANCELADO' for a cancelled item
);
CREATE INDEX ON varno_ven.item_pedido (sequencial_pedido);

-- Deliveries and re-deliveries of an order ('F' finished).
CREATE TABLE varno_ven.controle_pedido_entregas (
  id_controle_pedido_entrega     numeric(10) PRIMARY KEY,
  sequencial_pedido              numeric(10) NOT NULL,
  sequencial_romaneio            numeric(10),
  sequencial_romaneio_reentrega  numeric(10),
  situacao                       varchar(1),
  data                           oracle.date
);

-- VARNO_MAT: outgoing invoices (issued outside this system; the manifest list reads them).
CREATE TABLE varno_mat.nota_saida (
  sequencial_nota_saida numeric(10) PRIMARY KEY,
  codigo_empresa        numeric(5) NOT NULL,
  numero_nota           numeric(10),
  serie                 varchar(3),
  data_emissao          oracle.date,
  sequencial_pedido     numeric(10),
  sequencial_romaneio   numeric(10),
  situacao              varchar(1),            -- 'I' issued, 'C' cancelled...
  valor_total           numeric(15,2)
);
CREATE INDEX ON varno_mat.nota_saida (sequencial_romaneio);
CREATE INDEX ON varno_mat.nota_saida (sequencial_pedido);

RESET ROLE;
