<?xml version="1.0" encoding="UTF-8"?>
<!-- Functions Report: the report viewer's style sheet for DATAPACKET documents. Values are written
     with output escaping (never disabled): the viewer shows server text as text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
  <head>
    <title>Functions Report</title>
    <style type="text/css">
      .TableHeadingColor { background-color: #ccccff; }
      .TableHeadingColor1 { background-color: #F0F0F0; font-family: Verdana; font-size: 11px; }
      .TableRowColor { background-color: #FFFFFF; font-family: Verdana; font-size: 10px; }
    </style>
  </head>
  <body>
    <p style="color: green; font-weight: bold;">Tessaly for MySQL</p>
    <p style="font-family: Verdana; font-size: 20px; font-weight: bold;">Functions Report</p>
    <table border="1" width="100%" cellpadding="3" cellspacing="0">
        <tr class="TableHeadingColor1">
          <th align="left">db</th>
          <th align="left">name</th>
          <th align="left">language</th>
          <th align="left">is_deterministic</th>
          <th align="left">returns</th>
          <th align="left">security_type</th>
          <th align="left">created</th>
          <th align="left">modified</th>
          <th align="left">comment</th>
        </tr>
      <xsl:for-each select="DATAPACKET/FUNCTION">
        <tr class="TableRowColor">
          <td><xsl:value-of select="db"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="name"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="language"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="is_deterministic"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="returns"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="security_type"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="created"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="modified"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="comment"/><font color="#FFFFFF">_</font></td>
        </tr>
      </xsl:for-each>
    </table>
    <p style="font-family: Helvetica; font-size: 11px;">Report made by Tessaly for MySQL.</p>
  </body>
</html>
</xsl:template>
</xsl:stylesheet>
