UPDATE vyio_fields SET seq = -62 WHERE name = 'NAME';
