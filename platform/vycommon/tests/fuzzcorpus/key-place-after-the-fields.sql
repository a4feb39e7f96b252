UPDATE vyio_fields SET seq = 99 WHERE name = 'NAME';
