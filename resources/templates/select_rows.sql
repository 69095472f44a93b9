-- Description: Read the first rows of a table | &table is asked when inserted
SELECT *
FROM &table
LIMIT 100;
