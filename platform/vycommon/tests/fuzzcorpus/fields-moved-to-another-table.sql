UPDATE vyio_fields SET tnum = 2 WHERE tnum = 1;
