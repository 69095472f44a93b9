-- A small sample database for the demo server.
CREATE DATABASE IF NOT EXISTS sakila_demo CHARACTER SET utf8mb4;
USE sakila_demo;
CREATE TABLE country (
  country_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  country VARCHAR(50) NOT NULL,
  last_update TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB;
CREATE TABLE city (
  city_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  city VARCHAR(50) NOT NULL,
  country_id SMALLINT UNSIGNED NOT NULL,
  KEY idx_fk_country_id (country_id),
  CONSTRAINT fk_city_country FOREIGN KEY (country_id) REFERENCES country (country_id)
) ENGINE=InnoDB;
CREATE TABLE customer (
  customer_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
  first_name VARCHAR(45) NOT NULL,
  last_name VARCHAR(45) NOT NULL,
  email VARCHAR(50) DEFAULT NULL,
  city_id SMALLINT UNSIGNED NOT NULL,
  active TINYINT(1) NOT NULL DEFAULT 1,
  balance DECIMAL(10,2) NOT NULL DEFAULT 0.00,
  created DATETIME NOT NULL,
  KEY idx_last_name (last_name),
  CONSTRAINT fk_customer_city FOREIGN KEY (city_id) REFERENCES city (city_id)
) ENGINE=InnoDB;
INSERT INTO country (country) VALUES ('Argentina'), ('Canada'), ('Japan'), ('Spain');
INSERT INTO city (city, country_id) VALUES ('Córdoba', 1), ('Toronto', 2), ('Osaka', 3), ('Sevilla', 4);
INSERT INTO customer (first_name, last_name, email, city_id, active, balance, created) VALUES
  ('Mary', 'Smith', 'mary@example.org', 2, 1, 12.50, '2024-01-03 10:00:00'),
  ('Kenji', 'Sato', NULL, 3, 1, 0.00, '2024-02-11 09:30:00'),
  ('Lucía', 'García', 'lucia@example.org', 4, 0, 99.99, '2024-03-21 17:45:10'),
  ('Ana', 'Pérez', 'ana@example.org', 1, 1, 5.25, '2024-04-01 08:00:00');
CREATE VIEW customer_list AS
  SELECT c.customer_id, CONCAT(c.first_name, ' ', c.last_name) AS name, ci.city, co.country
  FROM customer c JOIN city ci USING (city_id) JOIN country co USING (country_id);
DELIMITER $$
CREATE PROCEDURE customer_count(OUT total INT)
BEGIN
  SELECT COUNT(*) INTO total FROM customer;
END$$
DELIMITER ;
