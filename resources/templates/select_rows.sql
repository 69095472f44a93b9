-- Description: Read the first rows of a table
SELECT *
FROM &table
LIMIT 100;
