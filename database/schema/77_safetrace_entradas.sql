-- The carcass chain the traceability document's entries read: production orders and their
-- deboning weighings, carcass quarters, slaughter records with weighing and quality,
-- slaughter batches, cattle purchase orders with the farm, its invoices and transit
-- documents; the units other databases hold batches of, with their database link.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- A deboned batch knows its carcass quarter (none for an intermediate cut).
ALTER TABLE varno_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_quarteio numeric(10);
ALTER TABLE varno_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(10);

CREATE TABLE IF NOT EXISTS varno_pcp.familia_producao (
  id_familia_producao numeric(10) PRIMARY KEY,
  descricao           varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_pcp.quarteio (
  id_quarteio         numeric(10) PRIMARY KEY,
  id_registro_abate   numeric(10) NOT NULL,
  banda               numeric(1),              -- 1 or 2
  id_familia_producao numeric(10)
);

-- A deboning weighing: the batch deboned in a production order.
CREATE TABLE IF NOT EXISTS varno_pec.pesagem_desossa (
  id_pesagem_desossa numeric(10) PRIMARY KEY,
  id_ordem_producao  numeric(10) NOT NULL,
  id_lote_entrada    numeric(10) NOT NULL,
  data_movimento     oracle.date
);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem_idx ON varno_pec.pesagem_desossa (id_ordem_producao);

ALTER TABLE varno_pec.registro_abate ADD COLUMN IF NOT EXISTS id_lote_abate        numeric(10);
ALTER TABLE varno_pec.registro_abate ADD COLUMN IF NOT EXISTS id_qualidade_carcaca numeric(10);
CREATE TABLE IF NOT EXISTS varno_pec.qualidade_carcaca (
  id_qualidade_carcaca numeric(10) PRIMARY KEY,
  descricao            varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_pec.pesagem_carcaca (
  id_pesagem_carcaca numeric(10) PRIMARY KEY,
  id_registro_abate  numeric(10) NOT NULL,
  peso1              numeric(12,3),            -- band 1
  peso2              numeric(12,3)             -- band 2
);
CREATE TABLE IF NOT EXISTS varno_pec.grupo_especie (
  id_grupo_especie numeric(10) PRIMARY KEY,
  descricao        varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_pec.lote_abate (
  id_lote_abate         numeric(10) PRIMARY KEY,
  sequencia             numeric(10),
  data_abate            oracle.date,
  codigo_empresa        numeric(5),            -- the slaughtering company
  id_pedido_compra_gado numeric(10),
  id_grupo_especie      numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_pec.pedido_compra_gado (
  id_pedido_compra_gado    numeric(10) PRIMARY KEY,
  id_propriedade           numeric(10),
  id_entidade_proprietario numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_pec.nota_produtor (
  id_nota_produtor      numeric(10) PRIMARY KEY,
  id_pedido_compra_gado numeric(10) NOT NULL,
  numero_nota           numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_pec.recepcao_gado (
  id_recepcao_gado      numeric(10) PRIMARY KEY,
  id_pedido_compra_gado numeric(10) NOT NULL,
  numero_gta            varchar(30)
);

-- The farm: registry numbers, address and owner.
CREATE TABLE IF NOT EXISTS varno_pec.propriedade_rural (
  id_propriedade numeric(10) PRIMARY KEY,
  descricao      varchar(100) NOT NULL
);
ALTER TABLE varno_pec.propriedade_rural ADD COLUMN IF NOT EXISTS cnpj_propriedade varchar(20);
ALTER TABLE varno_pec.propriedade_rural ADD COLUMN IF NOT EXISTS nirf             varchar(20);
ALTER TABLE varno_pec.propriedade_rural ADD COLUMN IF NOT EXISTS numero_car       varchar(60);
ALTER TABLE varno_pec.propriedade_rural ADD COLUMN IF NOT EXISTS cep              varchar(9);
ALTER TABLE varno_pec.propriedade_rural ADD COLUMN IF NOT EXISTS id_entidade      numeric(10);
ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS cpf_cnpj varchar(20);
ALTER TABLE varno_fin.cidade ADD COLUMN IF NOT EXISTS latitude  varchar(20);
ALTER TABLE varno_fin.cidade ADD COLUMN IF NOT EXISTS longitude varchar(20);

-- Units whose batches this company receives, and the received items' origin.
CREATE TABLE IF NOT EXISTS varno.unidade (
  id_unidade numeric(10) PRIMARY KEY,
  descricao  varchar(100),
  dblink     varchar(128)
);
CREATE TABLE IF NOT EXISTS varno_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao numeric(10) PRIMARY KEY,
  id_item_recepcao_produto      numeric(10) NOT NULL,
  id_unidade                    numeric(10)
);

RESET ROLE;
