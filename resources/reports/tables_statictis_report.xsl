<?xml version="1.0" encoding="UTF-8"?>
<!-- Tables Report: the report viewer's style sheet for DATAPACKET documents. Values are written
     with output escaping (never disabled): the viewer shows server text as text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
  <head>
    <title>Tables Report</title>
    <style type="text/css">
      .TableHeadingColor { background-color: #ccccff; }
      .TableHeadingColor1 { background-color: #F0F0F0; font-family: Verdana; font-size: 11px; }
      .TableRowColor { background-color: #FFFFFF; font-family: Verdana; font-size: 10px; }
    </style>
  </head>
  <body>
    <p style="color: green; font-weight: bold;">Tessaly for MySQL</p>
    <p style="font-family: Verdana; font-size: 20px; font-weight: bold;">Tables Report</p>
    <table border="1" width="100%" cellpadding="3" cellspacing="0">
        <tr class="TableHeadingColor1">
          <th align="left">Name</th>
          <th align="left">Type</th>
          <th align="left">Row_format</th>
          <th align="left">Rows</th>
          <th align="left">Avg_row_length</th>
          <th align="left">Data_length</th>
          <th align="left">Max_data_length</th>
          <th align="left">Index_length</th>
          <th align="left">Data_free</th>
          <th align="left">Collation</th>
          <th align="left">Comment</th>
        </tr>
      <xsl:for-each select="DATAPACKET/TABLE">
        <tr class="TableRowColor">
          <td><xsl:value-of select="Name"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Type|Engine"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Row_format"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Rows"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Avg_row_length"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Data_length"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Max_data_length"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Index_length"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Data_free"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Collation"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Comment"/><font color="#FFFFFF">_</font></td>
        </tr>
      </xsl:for-each>
    </table>
    <p style="font-family: Helvetica; font-size: 11px;">Report made by Tessaly for MySQL.</p>
  </body>
</html>
</xsl:template>
</xsl:stylesheet>
