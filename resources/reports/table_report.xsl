<?xml version="1.0" encoding="UTF-8"?>
<!-- Database Table Report: the report viewer's style sheet for DATAPACKET documents. Values are written
     with output escaping (never disabled): the viewer shows server text as text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
  <head>
    <title>Database Table Report</title>
    <style type="text/css">
      .TableHeadingColor { background-color: #ccccff; }
      .TableHeadingColor1 { background-color: #F0F0F0; font-family: Verdana; font-size: 11px; }
      .TableRowColor { background-color: #FFFFFF; font-family: Verdana; font-size: 10px; }
    </style>
  </head>
  <body>
    <p style="color: green; font-weight: bold;">Tessaly for MySQL</p>
    <p style="font-family: Verdana; font-size: 20px; font-weight: bold;">Database Table Report</p>
    <xsl:for-each select="DATAPACKET/TABLE">
    <table border="1" width="100%" cellpadding="3" cellspacing="0">
        <tr class="TableHeadingColor"><td colspan="8"><b><xsl:value-of select="Name"/></b></td></tr>
        <tr class="TableHeadingColor1">
          <th align="left">Field</th>
          <th align="left">Null</th>
          <th align="left">Type</th>
          <th align="left">Key</th>
          <th align="left">Default</th>
          <th align="left">Extra</th>
        </tr>
      <xsl:for-each select="COLUMN">
        <tr class="TableRowColor">
          <td><xsl:value-of select="Field"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Null"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Type"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Key"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Default"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Extra"/><font color="#FFFFFF">_</font></td>
        </tr>
      </xsl:for-each>
    </table>
    <br/>
    </xsl:for-each>
    <p style="font-family: Helvetica; font-size: 11px;">Report made by Tessaly for MySQL.</p>
  </body>
</html>
</xsl:template>
</xsl:stylesheet>
