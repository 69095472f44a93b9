<?xml version="1.0" encoding="UTF-8"?>
<!-- Triggers Report: the report viewer's style sheet for DATAPACKET documents. Values are written
     with output escaping (never disabled): the viewer shows server text as text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/">
<html>
  <head>
    <title>Triggers Report</title>
    <style type="text/css">
      .TableHeadingColor { background-color: #ccccff; }
      .TableHeadingColor1 { background-color: #F0F0F0; font-family: Verdana; font-size: 11px; }
      .TableRowColor { background-color: #FFFFFF; font-family: Verdana; font-size: 10px; }
    </style>
  </head>
  <body>
    <p style="color: green; font-weight: bold;">Tessaly for MySQL</p>
    <p style="font-family: Verdana; font-size: 20px; font-weight: bold;">Triggers Report</p>
    <table border="1" width="100%" cellpadding="3" cellspacing="0">
        <tr class="TableHeadingColor1">
          <th align="left">Trigger</th>
          <th align="left">Event</th>
          <th align="left">Table</th>
          <th align="left">Timing</th>
          <th align="left">Statement</th>
          <th align="left">Created</th>
          <th align="left">sql_mode</th>
        </tr>
      <xsl:for-each select="DATAPACKET/TRIGGER">
        <tr class="TableRowColor">
          <td><xsl:value-of select="Trigger"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Event"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Table"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Timing"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Statement"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="Created"/><font color="#FFFFFF">_</font></td>
          <td><xsl:value-of select="sql_mode"/><font color="#FFFFFF">_</font></td>
        </tr>
      </xsl:for-each>
    </table>
    <p style="font-family: Helvetica; font-size: 11px;">Report made by Tessaly for MySQL.</p>
  </body>
</html>
</xsl:template>
</xsl:stylesheet>
