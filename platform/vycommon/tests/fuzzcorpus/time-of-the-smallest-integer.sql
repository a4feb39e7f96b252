UPDATE vyio_tables SET marker = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' WHERE rowid = (SELECT rowid FROM vyio_tables LIMIT 1 OFFSET 5);
UPDATE PEOPLE SET START = -9223372036854775808 WHERE rowid = (SELECT rowid FROM PEOPLE LIMIT 1 OFFSET 4);
