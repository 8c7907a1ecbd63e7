-- What the manifest editor reads and writes beyond the manifest list: carrier, vehicle and
-- weighing details, sanitary certificates, containers, freight-document orders.
SET client_min_messages = warning;

ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS ordem_carregamento_romaneio numeric(1);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS utiliza_liberacao_romaneio numeric(1) DEFAULT 0;

ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS utiliza_controle_csn numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS obriga_inf_horario_recebimento numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS hora_saida_faturamento numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS utiliza_selo_fiscal numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS sequencial_transportadora numeric(10);

ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS gerar_conhecimento_transporte numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS id_entidade numeric(10);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS placa_veiculo varchar(10);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS uf_placa varchar(2);

ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS numero_placa varchar(10);
ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS ativo_inativo varchar(1) DEFAULT 'A';
ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS propriedade varchar(1) DEFAULT 'P';   -- 'P' own, else third party
ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS fantasia varchar(100);

ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS capacidade_carga numeric(12,3);
ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS capacidade_m3 numeric(12,3);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS capacidade_carga numeric(12,3);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS capacidade_m3 numeric(12,3);
ALTER TABLE varno_pec.pesagem ADD COLUMN IF NOT EXISTS uf_placa varchar(2);
ALTER TABLE varno_pec.pesagem ADD COLUMN IF NOT EXISTS peso_liquido numeric(12,3);
ALTER TABLE varno_pec.pesagem ADD COLUMN IF NOT EXISTS data_peso_bruto oracle.date;
ALTER TABLE varno_pec.pesagem ADD COLUMN IF NOT EXISTS observacao varchar(200);

ALTER TABLE varno_ven.romaneio_certificado ADD COLUMN IF NOT EXISTS certificado_sanitario_nacional varchar(50);
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_romaneio_certificado;

ALTER TABLE varno_ven.container ADD COLUMN IF NOT EXISTS numero_container varchar(30);
ALTER TABLE varno_ven.container ADD COLUMN IF NOT EXISTS lacre varchar(100);
ALTER TABLE varno_ven.container ADD COLUMN IF NOT EXISTS lacre_sif varchar(100);

ALTER TABLE varno_ven.armazem_exportacao ADD COLUMN IF NOT EXISTS forma_integracao varchar(1);
ALTER TABLE varno_ven.tipo_operacao_transp ADD COLUMN IF NOT EXISTS codigo_integracao_multicte varchar(20);

-- Export parameters per company (a row means the company exports).
CREATE TABLE IF NOT EXISTS varno_ven.parametro_exportacao (
  codigo_empresa numeric(5) PRIMARY KEY
);

-- Default crew of a vehicle.
CREATE TABLE IF NOT EXISTS varno_ven.parametro_equipamento (
  codigo_equipamento numeric(10) PRIMARY KEY,
  codigo_motorista   numeric(10),
  codigo_entregador  numeric(10)
);

CREATE TABLE IF NOT EXISTS varno_mat.estado (
  uf   varchar(2) PRIMARY KEY,
  nome varchar(100)
);

-- Freight-document orders: a carrier's order of transport documents with a value to use up.
CREATE TABLE IF NOT EXISTS varno_fis.cte_pedido (
  id_cte_pedido   numeric(10) PRIMARY KEY,
  codigo_empresa  numeric(5) NOT NULL,
  id_emitente     numeric(10),
  id_remetente    numeric(10),
  situacao        varchar(1) DEFAULT 'P',   -- 'P' pending, 'A' open, 'F' closed, 'C' cancelled
  data_emissao    oracle.date DEFAULT public.sysdate(),
  valor           numeric(15,2) DEFAULT 0,
  valor_utilizado numeric(15,2) DEFAULT 0
);

-- The load of a manifest: redelivery bulletins, receiving hours and delivery places.
ALTER TABLE varno_ven.controle_pedido_entregas ADD COLUMN IF NOT EXISTS id_boletim_ocorrencia_dev numeric(10);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS horario_recebimento varchar(50);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS id_setor_entrega numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_local_entrega numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sq_pedido_remessa_conta_ordem numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS expedido numeric(1) DEFAULT 0;
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS origem varchar(1);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_faturar numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso numeric(12,3);
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS gera_doc_sem_validade_fiscal numeric(1) DEFAULT 0;
CREATE TABLE IF NOT EXISTS varno_fin.local_entrega (
  id_local_entrega numeric(10) PRIMARY KEY,
  codigo_cliente   numeric(10) NOT NULL,
  cidade           varchar(100)
);

CREATE SCHEMA IF NOT EXISTS varno_fis_pkg_cte_pedido AUTHORIZATION "VARNO";

-- Remaining value of a freight-document order (null when it does not exist).
CREATE OR REPLACE FUNCTION varno_fis_pkg_cte_pedido.saldo_pedido_cte(p_id_cte_pedido double precision)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(c.valor, 0) - COALESCE(c.valor_utilizado, 0)
    FROM varno_fis.cte_pedido c
   WHERE c.id_cte_pedido = p_id_cte_pedido
$$;

GRANT USAGE ON SCHEMA varno_fis_pkg_cte_pedido TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_fis_pkg_cte_pedido.saldo_pedido_cte(double precision) TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.parametro_exportacao, varno_ven.parametro_equipamento,
  varno_mat.estado, varno_fis.cte_pedido TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_romaneio_certificado TO "VARNO_USER";
