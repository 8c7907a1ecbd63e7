-- Manifest assembly, order removal and the loading-order editor: the registers they read,
-- the removal history and the PKG_PEDIDO routines that put orders on and off a manifest.
SET client_min_messages = warning;

-- Who may take orders off a company's manifests, the reasons and one history row per removal.
CREATE TABLE IF NOT EXISTS varno_ven.permissao_remover_pedido_rom (
  codigo_empresa numeric(5) NOT NULL,
  usuario        varchar(30) NOT NULL,
  PRIMARY KEY (codigo_empresa, usuario)
);
CREATE TABLE IF NOT EXISTS varno_ven.motivo_remocao_rom_pedido (
  id_motivo_remocao_rom_pedido numeric(10) PRIMARY KEY,
  descricao                    varchar(100) NOT NULL
);
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_historico_remocao_ped;
CREATE TABLE IF NOT EXISTS varno_ven.historico_remocao_pedidos (
  id_historico_remocao_pedidos numeric(10) PRIMARY KEY,
  sequencial_pedido            numeric(10) NOT NULL,
  romaneio                     numeric(10),
  id_motivo_remocao_rom        numeric(10),
  usuario                      varchar(30),
  data                         oracle.date
);
CREATE INDEX IF NOT EXISTS historico_remocao_pedidos_pedido ON varno_ven.historico_remocao_pedidos (sequencial_pedido);

-- City holidays (day and month count every year) and the delivery order of a sector's cities.
CREATE TABLE IF NOT EXISTS varno_ven.feriado_cidade (
  id_feriado_cidade numeric(10) PRIMARY KEY,
  id_cidade         numeric(10) NOT NULL,
  data              oracle.date NOT NULL,
  descricao         varchar(100)
);
CREATE INDEX IF NOT EXISTS feriado_cidade_cidade ON varno_ven.feriado_cidade (id_cidade);
CREATE TABLE IF NOT EXISTS varno_ven.setor_entrega_cidade (
  id_setor_entrega numeric(10) NOT NULL,
  id_cidade        numeric(10) NOT NULL,
  ordem            numeric(5),
  PRIMARY KEY (id_setor_entrega, id_cidade)
);

-- Sales sectors over the sales regions, with their manager.
CREATE TABLE IF NOT EXISTS varno_fin.setor_venda (
  sequencial_setor_venda numeric(10) PRIMARY KEY,
  nome                   varchar(100) NOT NULL,
  representante          varchar(100)
);
ALTER TABLE varno_fin.regiao_venda ADD COLUMN IF NOT EXISTS sequencial_setor_venda numeric(10);

-- Orders: the manifest an order left, the advance-invoicing manifest, early invoicing.
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_romaneio_anterior numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_romaneio_antecipado numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS faturamento_antecipado numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS ordem_carregamento numeric(10,3);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS sequencia_entrega numeric(10);
ALTER TABLE varno_fin.local_entrega ADD COLUMN IF NOT EXISTS codigo_cidade numeric(10);
ALTER TABLE varno_fin.local_entrega ADD COLUMN IF NOT EXISTS endereco varchar(200);
ALTER TABLE varno_fin.local_entrega ADD COLUMN IF NOT EXISTS numero varchar(20);
ALTER TABLE varno_fin.local_entrega ADD COLUMN IF NOT EXISTS bairro varchar(100);
ALTER TABLE varno_ven.boletim_ocorrencia_dev ADD COLUMN IF NOT EXISTS operacao varchar(1);
ALTER TABLE varno_ven.boletim_ocorrencia_dev ADD COLUMN IF NOT EXISTS sequencial_pedido numeric(10);
ALTER TABLE varno_ven.controle_pedido_entregas ADD COLUMN IF NOT EXISTS id_boletim_ocorrencia_dev numeric(10);

-- Items and products: what the load weights, volumes and values are made of.
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS expedido numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso_bruto numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(12,3) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_faturar numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS peso_medio_estoque numeric(12,4);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS modo_embarque varchar(1);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS desconto numeric(7,4) DEFAULT 0;
CREATE TABLE IF NOT EXISTS varno_ven.produto (
  codigo_produto varchar(20) PRIMARY KEY,
  descricao      varchar(200)
);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS descricao_faturamento varchar(200);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS codigo_material varchar(20);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(3);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS codigo_unidade_peso varchar(3);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS peso_bruto numeric(12,4) DEFAULT 0;
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS peso_liquido numeric(12,4) DEFAULT 0;
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS quantidade_caixa numeric(12,3) DEFAULT 1;
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS quantidade_embalagem numeric(12,3) DEFAULT 1;
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS volume numeric(12,6) DEFAULT 0;

ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS dias_maximo_entrega numeric(5);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS layout_exportacao_dados numeric(2);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS pedido_troca_romaneio numeric(1) DEFAULT 0;
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS calculo_faturamento varchar(20);
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS permite_alterar_rom_integrado numeric(1) DEFAULT 0;

SET ROLE "VARNO";

-- Puts an order on a manifest. The manifest row is locked first, so two sessions adding to
-- one manifest number their orders one after the other. The order is taken only while it is
-- free, already on this manifest, on its advance-invoicing manifest, or still on the manifest
-- the caller saw it on (p_romaneio_visto); an order someone else just put elsewhere is refused.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.atribui_romaneio(p_sequencial_pedido double precision,
                                                                 p_sequencial_romaneio double precision,
                                                                 p_romaneio_visto double precision DEFAULT NULL)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_atual numeric;
  v_antecipado numeric;
  v_numero varchar;
  v_ordem numeric;
  v_situacao varchar;
BEGIN
  SELECT situacao INTO v_situacao FROM varno_ven.romaneio
   WHERE sequencial_romaneio = p_sequencial_romaneio::numeric FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM public.raise_application_error(-20101, format('Romaneio %s não encontrado!', p_sequencial_romaneio::numeric));
  END IF;
  IF v_situacao = 'C' THEN
    PERFORM public.raise_application_error(-20105, format('O Romaneio %s está cancelado!', p_sequencial_romaneio::numeric));
  END IF;
  SELECT sequencial_romaneio, sequencial_romaneio_antecipado, numero_pedido INTO v_atual, v_antecipado, v_numero
    FROM varno_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido::numeric FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM public.raise_application_error(-20102, format('Pedido %s não encontrado!', p_sequencial_pedido::numeric));
  END IF;
  IF v_atual = p_sequencial_romaneio::numeric THEN
    RETURN;
  END IF;
  IF NVL(v_atual, 0) <> 0 AND v_atual IS DISTINCT FROM v_antecipado
     AND v_atual IS DISTINCT FROM p_romaneio_visto::numeric THEN
    PERFORM public.raise_application_error(-20103,
      format('O Pedido %s já foi incluído no Romaneio %s por outro usuário. Atualize a lista e verifique!', v_numero, v_atual));
  END IF;
  SELECT COALESCE(MAX(ordem_carregamento), 0) + 1 INTO v_ordem FROM varno_ven.pedido
   WHERE sequencial_romaneio = p_sequencial_romaneio::numeric AND situacao <> 'C';
  UPDATE varno_ven.pedido
     SET sequencial_romaneio_anterior = CASE WHEN NVL(v_atual, 0) <> 0 THEN v_atual ELSE sequencial_romaneio_anterior END,
         sequencial_romaneio = p_sequencial_romaneio::numeric,
         ordem_carregamento = v_ordem
   WHERE sequencial_pedido = p_sequencial_pedido::numeric;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.atribui_romaneio(double precision, double precision, double precision) IS
  'Returns nothing; puts the order on the manifest at the next loading position; ORA-20103 when another user took it.';

-- A re-delivery: the invoiced order goes out again on the manifest under its return bulletin.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.atribui_romaneio_reentrega(p_sequencial_pedido double precision,
    p_sequencial_romaneio double precision, p_id_boletim_ocorrencia_dev double precision, p_usuario text,
    p_data timestamp)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_anterior numeric;
  v_ordem numeric;
BEGIN
  PERFORM 1 FROM varno_ven.romaneio WHERE sequencial_romaneio = p_sequencial_romaneio::numeric FOR UPDATE;
  IF EXISTS (SELECT 1 FROM varno_ven.controle_pedido_entregas
              WHERE sequencial_pedido = p_sequencial_pedido::numeric
                AND id_boletim_ocorrencia_dev = p_id_boletim_ocorrencia_dev::numeric) THEN
    PERFORM public.raise_application_error(-20104,
      'Esta reentrega já foi incluída em um Romaneio por outro usuário. Atualize a lista e verifique!');
  END IF;
  SELECT sequencial_romaneio INTO v_anterior FROM varno_ven.pedido
   WHERE sequencial_pedido = p_sequencial_pedido::numeric FOR UPDATE;
  SELECT COALESCE(MAX(ordem_carregamento), 0) + 1 INTO v_ordem FROM varno_ven.pedido
   WHERE sequencial_romaneio = p_sequencial_romaneio::numeric AND situacao <> 'C';
  INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido, sequencial_romaneio,
                                                  sequencial_romaneio_reentrega, situacao, data, id_boletim_ocorrencia_dev)
  VALUES ((SELECT COALESCE(MAX(id_controle_pedido_entrega), 0) + 1 FROM varno_ven.controle_pedido_entregas),
          p_sequencial_pedido::numeric, v_anterior, p_sequencial_romaneio::numeric, 'P', p_data,
          p_id_boletim_ocorrencia_dev::numeric);
  UPDATE varno_ven.pedido
     SET sequencial_romaneio_anterior = v_anterior, sequencial_romaneio = p_sequencial_romaneio::numeric,
         ordem_carregamento = v_ordem, reentrega = 1,
         usuario_inclusao_romaneio = p_usuario, data_inclusao_romaneio = p_data
   WHERE sequencial_pedido = p_sequencial_pedido::numeric;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.atribui_romaneio_reentrega(double precision, double precision,
  double precision, text, timestamp) IS
  'Returns nothing; records the re-delivery row and puts the order on the manifest; ORA-20104 when already done.';

-- Every free order of the company whose customer lies in the sector and city goes on the manifest.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.atribui_romaneio_setor(p_codigo_empresa double precision,
    p_id_setor_entrega double precision, p_id_cidade double precision, p_sequencial_romaneio double precision)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT p.sequencial_pedido FROM varno_ven.pedido p JOIN varno_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
            WHERE p.codigo_empresa = p_codigo_empresa::numeric AND p.sequencial_romaneio IS NULL
              AND p.situacao IN ('A', 'F') AND NVL(p.pedido_plataforma, 0) = 0
              AND c.id_setor_entrega = p_id_setor_entrega::numeric AND c.id_cidade = p_id_cidade::numeric
            ORDER BY p.numero_pedido LOOP
    PERFORM varno_ven_pkg_pedido.atribui_romaneio(r.sequencial_pedido, p_sequencial_romaneio, NULL);
  END LOOP;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.atribui_romaneio_setor(double precision, double precision, double precision,
  double precision) IS 'Returns nothing; puts the free orders of the sector and city on the manifest.';

-- Takes an order off its manifest.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.desfaz_atribui_romaneio(p_sequencial_pedido double precision)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE varno_ven.pedido SET sequencial_romaneio = NULL, ordem_carregamento = 0
   WHERE sequencial_pedido = p_sequencial_pedido::numeric;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.desfaz_atribui_romaneio(double precision) IS
  'Returns nothing; the order is on no manifest afterwards.';

-- Undoes a re-delivery: the control row goes and the order returns to the manifest it came from.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.desfaz_romaneio_reentrega(p_sequencial_pedido double precision,
    p_sequencial_romaneio double precision, p_id_boletim_ocorrencia_dev double precision)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_anterior numeric;
BEGIN
  SELECT sequencial_romaneio INTO v_anterior FROM varno_ven.controle_pedido_entregas
   WHERE sequencial_pedido = p_sequencial_pedido::numeric
     AND sequencial_romaneio_reentrega = p_sequencial_romaneio::numeric
     AND NVL(id_boletim_ocorrencia_dev, 0) = NVL(p_id_boletim_ocorrencia_dev::numeric, 0)
   LIMIT 1;
  DELETE FROM varno_ven.controle_pedido_entregas
   WHERE sequencial_pedido = p_sequencial_pedido::numeric
     AND sequencial_romaneio_reentrega = p_sequencial_romaneio::numeric
     AND NVL(id_boletim_ocorrencia_dev, 0) = NVL(p_id_boletim_ocorrencia_dev::numeric, 0);
  UPDATE varno_ven.pedido SET sequencial_romaneio = COALESCE(v_anterior, sequencial_romaneio_anterior), reentrega = 0,
         ordem_carregamento = 0
   WHERE sequencial_pedido = p_sequencial_pedido::numeric AND sequencial_romaneio = p_sequencial_romaneio::numeric;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.desfaz_romaneio_reentrega(double precision, double precision, double precision) IS
  'Returns nothing; removes the re-delivery row and gives the order back its previous manifest.';

RESET ROLE;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_pedido TO "VARNO_USER";
GRANT SELECT ON varno_ven.permissao_remover_pedido_rom, varno_ven.motivo_remocao_rom_pedido TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.historico_remocao_pedidos, varno_ven.feriado_cidade,
  varno_ven.setor_entrega_cidade, varno_fin.setor_venda, varno_ven.produto TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_historico_remocao_ped TO "VARNO_USER";
