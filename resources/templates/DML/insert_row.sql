-- Description: Insert one row
INSERT INTO &table (&columns)
VALUES (&values);
