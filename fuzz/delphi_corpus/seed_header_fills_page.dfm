object Relatorio: TppReport
  PrinterSetup.Copies = 1E300
  PrinterSetup.mmPaperHeight = 30000
  PrinterSetup.mmPaperWidth = 40000
  PrinterSetup.mmMarginTop = 1000
  PrinterSetup.mmMarginBottom = 1000
  DataPipeline = PPLPrincipal
  object Cabecalho: TppHeaderBand
    mmHeight = 26500
    object DBOBS: TppDBMemo
      DataField = 'OBS'
      DataPipeline = PPLPrincipal
      mmHeight = 4000
      mmWidth = 30000
    end
  end
  object Detalhe: TppDetailBand
    mmHeight = 12000
    object LBTEXTO: TppLabel
      Caption = 'x'
      Font.Size = 2000000000
      mmHeight = -5000
      mmWidth = -5000
    end
  end
  object Grupo: TppGroup
    BreakName = 'GRUPO'
    ReprintOnSubsequentPage = True
    object CabGrupo: TppGroupHeaderBand
      mmHeight = 1000
    end
    object RodGrupo: TppGroupFooterBand
      mmHeight = 1000
    end
  end
  object Rodape: TppFooterBand
    mmHeight = 500
  end
end
