-- Description: Change the rows that match a condition
UPDATE &table
SET &column = &value
WHERE &condition;
